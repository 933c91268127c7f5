#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "zor/route_planner.h"
#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

std::string at_column(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

// A row of the two city columns, as it reads without trailing blanks.
std::string city_row(const std::string& left, const std::string& right) {
  std::string row = at_column(2, left);
  row.resize(41, ' ');
  return row + right;
}

class CityPagesTest : public ::testing::Test {
 protected:
  CityPagesTest() { program.write_five_city_network(); }

  // Runs the program with `keys` until it waits after the last one.
  void run_with_keys(const std::string& keys) {
    program.console.type(keys);
    const dos::ProgramEnd end = program.run_program();
    EXPECT_TRUE(end.input_ended);
  }

  std::string row(int number) const { return program.rows(number, number)[0]; }

  ProgramFixture program;
};

TEST(CityPageScreenTest, TheStartingPageListsTwoColumnsOf13Cities) {
  const test_support::ProgramRun run = run_zor("1");
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, golden_screen("starting_page"));
}

TEST_F(CityPagesTest, TheEndingPageAsksForTheEndingCity) {
  run_with_keys("1A");
  EXPECT_EQ(row(1), at_column(21, "  Select an ENDING City"));
  EXPECT_EQ(row(4), city_row("<A> 1 Alpha", "<N> 14 Spare 14"));
  EXPECT_EQ(row(22), at_column(12, "    Type in a letter to select ENDING city"));
}

TEST_F(CityPagesTest, TheConfirmationShowsBothCitiesAndTheQuestion) {
  run_with_keys("13BA");
  EXPECT_EQ(program.rows(1, 10),
            (std::vector<std::string>{"", "Starting City Is", "  54 Spare 54", "", " Ending City Is", "  53 Spare 53",
                                      "", "", "Is This a Correct Choice Y/N ?", ""}));
}

TEST_F(CityPagesTest, TheEndingPageOpensOnThePageOfTheStartingCity) {
  run_with_keys("13B");
  EXPECT_EQ(row(1), at_column(21, "  Select an ENDING City"));
  EXPECT_EQ(row(2), at_column(21, "--------  Page-3  --------"));
  EXPECT_EQ(row(4), city_row("<A> 53 Spare 53", "<N> 66 Spare 66"));
}

TEST_F(CityPagesTest, ThePageLastUsedStaysAlsoAfterTheTitleScreen) {
  run_with_keys("1A4BN01");
  EXPECT_EQ(row(1), at_column(21, "  Select BEGINNING City"));
  EXPECT_EQ(row(2), at_column(21, "--------  Page-4  --------"));
  EXPECT_EQ(row(16), city_row("<M> 91 Spare 91", "<Z> 104 Spare 104"));
}

struct PageAndLetter {
  const char* keys = "";
  const char* starting_city_row = "";
};

class ChosenCityTest : public CityPagesTest, public ::testing::WithParamInterface<PageAndLetter> {};

TEST_P(ChosenCityTest, IsThePageBasePlusTheLetterNumber) {
  run_with_keys(std::string("1") + GetParam().keys + "A");
  EXPECT_EQ(row(2), "Starting City Is");
  EXPECT_EQ(row(3), GetParam().starting_city_row);
}

INSTANTIATE_TEST_SUITE_P(CityPages, ChosenCityTest,
                         ::testing::Values(PageAndLetter{"C", "   3 Charlie"}, PageAndLetter{"2m", "  39 Spare 39"},
                                           PageAndLetter{"5Z", " 130 Spare 130"}, PageAndLetter{"9Z", " 234 Spare 234"},
                                           PageAndLetter{"91A", "   1 Alpha"}),
                         [](const ::testing::TestParamInfo<PageAndLetter>& info) {
                           return std::string("keys_") + info.param.keys;
                         });

TEST_F(CityPagesTest, ALetterThatEndsTheIdlePromptChoosesNothing) {
  program.console.type("1");
  program.console.type("B", polls_of_wait(2 * page_wait_repeats, route_prompt_poll_count));
  const dos::ProgramEnd end = program.run_program();
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(row(1), at_column(21, "  Select BEGINNING City"));
}

TEST_F(CityPagesTest, ACursorKeyShowsThePageAgainThenChoosesByItsScanCode) {
  program.console.type("1");
  program.console.press(dos::scan_code::up);  // 0, then 72: "H"
  run_with_keys("A");
  EXPECT_EQ(row(3), "   8 Spare 8");
  EXPECT_EQ(row(6), "   1 Alpha");
}

TEST_F(CityPagesTest, NoAtTheConfirmationReturnsToTheStartingPage) {
  run_with_keys("1ABN");
  EXPECT_EQ(row(1), at_column(21, "  Select BEGINNING City"));
}

// Were "0" on the ENDING page to go to the title, the second "0" would end
// the program.
TEST_F(CityPagesTest, ZeroOnTheEndingPageGoesBackToTheStartingPageThenToTheTitle) {
  run_with_keys("1A00");
  EXPECT_EQ(row(2), at_column(22, "    ZOR = Roadwise"));
}

TEST_F(CityPagesTest, AnUnansweredConfirmationCountsAsNo) {
  // "Y" chooses the ENDING city (25) and the question then goes unanswered;
  // the key that arrives next is read by the STARTING page's wait.
  program.console.type("1AY");
  program.console.type("B", polls_of_wait(page_wait_repeats, route_prompt_poll_count) + 20000);
  const dos::ProgramEnd end = program.run_program();
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(row(1), at_column(21, "  Select an ENDING City"));
}

}  // namespace
}  // namespace zor::testing
