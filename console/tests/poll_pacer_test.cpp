#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "console/screen/key_reader.h"

namespace {

using std::chrono::microseconds;

struct PacingCase {
  int poll_cost_us;
  long long polls_per_rest;
};

class PollPacing : public testing::TestWithParam<PacingCase> {};

// A rest pays for 0.2 seconds of polls (at least one): it comes first, and
// the polls it paid for follow without a rest of their own.
TEST_P(PollPacing, ARestPaysForTheNextStretchOfPolls) {
  const PacingCase& pacing = GetParam();
  dos::PollPacer pacer(pacing.poll_cost_us);
  std::optional<microseconds> rest = pacer.count_poll();
  ASSERT_TRUE(rest.has_value());
  EXPECT_GT(*rest, microseconds{0});
  EXPECT_LE(*rest, pacing.polls_per_rest * microseconds{pacing.poll_cost_us});
  for (int round = 0; round < 2; ++round) {
    for (long long poll = 1; poll < pacing.polls_per_rest; ++poll) {
      ASSERT_FALSE(pacer.count_poll()) << poll;
    }
    EXPECT_TRUE(pacer.count_poll());
  }
}

INSTANTIATE_TEST_SUITE_P(Costs, PollPacing,
                         testing::Values(PacingCase{40, 5000}, PacingCase{1, 200000}, PacingCase{30000, 6},
                                         PacingCase{1000000, 1}));

TEST(PollPacer, AKeyDropsThePaidPollsSoThatItsAnswerIsShownAtOnce) {
  dos::PollPacer pacer(40);
  ASSERT_TRUE(pacer.count_poll());
  pacer.key_arrived();
  EXPECT_TRUE(pacer.count_poll());
}

TEST(PollPacer, PaidPollsAreHandedOverOnce) {
  dos::PollPacer pacer(40);
  ASSERT_TRUE(pacer.count_poll());
  EXPECT_EQ(pacer.take_paid_polls(), 4999);
  EXPECT_EQ(pacer.take_paid_polls(), 0);
  EXPECT_TRUE(pacer.count_poll());
}

TEST(PollPacer, FreePollsEachLookWithoutResting) {
  dos::PollPacer pacer(0);
  for (int poll = 0; poll < 3; ++poll) {
    EXPECT_EQ(pacer.count_poll(), microseconds{0});
  }
}

class PacedKeyboardOnAPipe : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(ends_), 0); }
  void TearDown() override {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  void type(char key) { ASSERT_EQ(::write(ends_[1], &key, 1), 1); }

  int ends_[2] = {-1, -1};
};

TEST_F(PacedKeyboardOnAPipe, AKeyEndsTheRestAndTheRestShowsTheScreenFirst) {
  int screens_shown = 0;
  dos::PacedKeyboard keyboard(ends_[0], dos::LineFeed::as_enter, 40, nullptr, [&] { ++screens_shown; });
  type('a');
  std::optional<dos::DosKey> key = keyboard.poll();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->character, 'a');
  EXPECT_EQ(screens_shown, 1);
  EXPECT_EQ(keyboard.take_paid_polls(), 0);
}

TEST_F(PacedKeyboardOnAPipe, AKeyTypedDuringThePaidPollsComesWithTheNextRest) {
  dos::PacedKeyboard keyboard(ends_[0], dos::LineFeed::as_enter, 40, nullptr);
  EXPECT_FALSE(keyboard.poll());  // rests 0.2 seconds
  type('b');
  EXPECT_FALSE(keyboard.poll());  // paid for: the input is not looked at
  EXPECT_EQ(keyboard.take_paid_polls(), 4998);
  std::optional<dos::DosKey> key = keyboard.poll();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->character, 'b');
}

}  // namespace
