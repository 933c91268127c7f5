#include "zor/route_planner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

// Text placed at `column` of a row, as the row reads without trailing blanks.
std::string at_column(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

TEST(TitleScreenTest, ShowsTheTitleAndTheMenuAfterLoading) {
  const test_support::ProgramRun run = run_zor("");
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, golden_screen("title"));
}

TEST(TitleScreenTest, ZeroEndsAtTheDosPromptWithExitCode0) {
  ProgramFixture program;
  program.write_five_city_network();
  program.console.type("0");
  const dos::ProgramEnd end = program.run_program();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(program.console.row_text(1), "You are now at the DOS prompt " + std::string(50, ' '));
  EXPECT_EQ(program.console.screen_text(), "You are now at the DOS prompt\n");
}

TEST(TitleScreenTest, OtherKeysAndBothHalvesOfAFunctionKeyShowTheTitleAgain) {
  ProgramFixture program;
  program.write_five_city_network();
  program.console.type("2X");
  program.console.press(dos::scan_code::f1);
  program.console.type("1");
  const dos::ProgramEnd end = program.run_program();
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(program.rows(1, 1)[0], at_column(21, "  Select BEGINNING City"));
}

TEST(TitleScreenTest, AKeyTypedAtTheIdlePromptActsAsOnTheTitle) {
  ProgramFixture program;
  program.write_five_city_network();
  program.console.type("0", polls_of_wait(page_wait_repeats, route_prompt_poll_count) + 100);
  const dos::ProgramEnd end = program.run_program();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(program.console.screen_text(), "You are now at the DOS prompt\n");
}

struct CountedWait {
  int repeats = 0;
  int poll_count = 0;
  std::uint64_t key_arrives_at_poll = 0;
  bool key_read = false;
};

class CountedWaitTest : public ::testing::TestWithParam<CountedWait> {};

TEST_P(CountedWaitTest, ReadsAKeyOnlyWithinItsPolls) {
  const CountedWait& wait = GetParam();
  dos::HeadlessConsole console;
  RoutePlanner planner;
  planner.keys.poll_count = wait.poll_count;
  planner.keys.current_key = no_choice_key;
  console.type("K", wait.key_arrives_at_poll);
  console.run([&] { wait_for_key(planner, wait.repeats); });
  EXPECT_EQ(planner.keys.no_key, !wait.key_read);
  EXPECT_EQ(planner.keys.current_key, wait.key_read ? 'K' : no_choice_key);
  if (!wait.key_read) {
    EXPECT_EQ(console.polls(), polls_of_wait(wait.repeats, wait.poll_count));
  }
}

INSTANTIATE_TEST_SUITE_P(KeyWait, CountedWaitTest,
                         ::testing::Values(CountedWait{7, 32222, 1, true}, CountedWait{7, 32222, 451108, true},
                                           CountedWait{7, 32222, 451109, false}, CountedWait{3, 32222, 193332, true},
                                           CountedWait{3, 32222, 193333, false}, CountedWait{7, 2222, 31108, true},
                                           CountedWait{7, 2222, 31109, false}),
                         [](const ::testing::TestParamInfo<CountedWait>& info) {
                           const CountedWait& wait = info.param;
                           return std::to_string(wait.repeats) + "_times_" + std::to_string(wait.poll_count) +
                                  "_polls_key_at_" + std::to_string(wait.key_arrives_at_poll);
                         });

struct PromptPosition {
  int position = 0;  // counted from 0 at row 2, column 5
  int column = 0;
  int row = 0;
};

class IdlePromptTest : public ::testing::TestWithParam<PromptPosition> {};

TEST_P(IdlePromptTest, MovesOneColumnEvery222Polls) {
  const PromptPosition& expected = GetParam();
  dos::HeadlessConsole console;
  RoutePlanner planner;
  planner.keys.no_key = true;
  console.type("Q", polls_of_wait(1, idle_prompt_polls) * expected.position + 1);
  console.run([&] { idle_prompt(planner); });
  EXPECT_EQ(planner.keys.current_key, 'Q');
  EXPECT_FALSE(planner.keys.no_key);
  EXPECT_EQ(console.screen_text(),
            std::string(expected.row - 1, '\n') + at_column(expected.column, "Press any key to continue\n"));
}

INSTANTIATE_TEST_SUITE_P(KeyWait, IdlePromptTest,
                         ::testing::Values(PromptPosition{0, 5, 2}, PromptPosition{1, 6, 2}, PromptPosition{45, 50, 2},
                                           PromptPosition{46, 5, 3}, PromptPosition{965, 50, 22},
                                           PromptPosition{966, 5, 2}),
                         [](const ::testing::TestParamInfo<PromptPosition>& info) {
                           return "position_" + std::to_string(info.param.position);
                         });

struct LetterKey {
  int key = 0;
  bool is_letter = false;
  int letter = 0;
};

class LetterNumberTest : public ::testing::TestWithParam<LetterKey> {};

TEST_P(LetterNumberTest, GivesTheLettersPlaceInTheAlphabet) {
  const LetterKey& key = GetParam();
  RoutePlanner planner;
  planner.keys.letter = 99;
  letter_number(planner, key.key);
  EXPECT_EQ(planner.keys.is_letter, key.is_letter);
  EXPECT_EQ(planner.keys.letter, key.is_letter ? key.letter : 99);
}

INSTANTIATE_TEST_SUITE_P(KeyWait, LetterNumberTest,
                         ::testing::Values(LetterKey{'A', true, 1}, LetterKey{'Z', true, 26}, LetterKey{'a', true, 1},
                                           LetterKey{'m', true, 13}, LetterKey{'z', true, 26}, LetterKey{'H', true, 8},
                                           LetterKey{'@', false}, LetterKey{'[', false}, LetterKey{'`', false},
                                           LetterKey{'{', false}, LetterKey{'0', false}, LetterKey{0, false},
                                           LetterKey{0x8E, false}),
                         [](const ::testing::TestParamInfo<LetterKey>& info) {
                           return "key_" + std::to_string(info.param.key);
                         });

}  // namespace
}  // namespace zor::testing
