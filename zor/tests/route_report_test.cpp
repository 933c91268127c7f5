#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zor/route_planner.h"
#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

std::string at_column(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

// Every line feed of the copy, those of the names included, reaches the
// printer as CR LF.
const std::string bravo_to_delta_copy =
    "Shortest route from:  Bravo\r\n\r"
    "To                 :  Delta\r\n\r"
    "  \r\n\r"
    "Route   Miles    City\r\n\r"
    "  \r\n\r"
    "Start            Bravo\r\n\r"
    " I-10      45    Alpha\r\n\r"
    "US-66      30    Charlie\r\n\r"
    " ZO-0      20    Delta\r\n\r"
    "        ----- \r\n\r"
    " End       95    Total Miles\r"
    "\f";

class RouteReportTest : public ::testing::Test {
 protected:
  explicit RouteReportTest(dos::HeadlessPrinter printer = dos::HeadlessPrinter::captured) : program(printer) {
    program.write_five_city_network();
  }

  void run_with_keys(const std::string& keys) {
    program.console.type(keys);
    const dos::ProgramEnd end = program.run_program();
    EXPECT_TRUE(end.input_ended);
  }

  std::vector<std::string> rows(int first_row, int last_row) const { return program.rows(first_row, last_row); }

  ProgramFixture program;
};

struct ReportScreenCase {
  std::string keys;
  std::string golden;
  int copies_printed = 0;
};

class ReportScreenTest : public ::testing::TestWithParam<ReportScreenCase> {};

// Each copy printed shows the same report again.
TEST_P(ReportScreenTest, ListsEachLegWithTheCityItLeavesThenTheTotal) {
  const test_support::ProgramRun run = run_zor(GetParam().keys);
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, golden_screen(GetParam().golden));
  std::string copies;
  for (int copy = 0; copy < GetParam().copies_printed; ++copy) {
    copies += bravo_to_delta_copy;
  }
  EXPECT_EQ(run.printer_bytes, copies);
}

INSTANTIATE_TEST_SUITE_P(Routes, ReportScreenTest,
                         ::testing::Values(ReportScreenCase{"1BDY", "bravo_to_delta"},
                                           ReportScreenCase{"1ADy", "alpha_to_delta"},
                                           ReportScreenCase{"1BDYP", "bravo_to_delta", 1},
                                           ReportScreenCase{"1BDYPp", "bravo_to_delta", 2}));

TEST_F(RouteReportTest, AnUnreachableStartGivesOneLegAnd9999Miles) {
  run_with_keys("1EDY");
  EXPECT_EQ(rows(4, 7), (std::vector<std::string>{" ZO-0       0    Echo", "Total    9999    Delta",
                                                  "P = Print, Any Other Key = Menu, Data Passes  8", ""}));
}

TEST_F(RouteReportTest, AnyOtherKeyReturnsToTheStartingPage) {
  run_with_keys("1BDYPX");
  EXPECT_EQ(rows(1, 1)[0], at_column(21, "  Select BEGINNING City"));
  EXPECT_EQ(program.console.printer_bytes(), bravo_to_delta_copy);
}

TEST_F(RouteReportTest, AnUnansweredPromptAfterACopyPrintsNoMore) {
  program.console.type("1BDYP");
  program.console.type("0", 1'000'000);
  const dos::ProgramEnd end = program.run_program();
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(rows(2, 2)[0], at_column(22, "    ZOR = Roadwise"));
  EXPECT_EQ(program.console.printer_bytes(), bravo_to_delta_copy);
}

TEST(RouteReportLegTest, ARoadListedOnlyNearerTheEndShowsAsZoWithoutMiles) {
  ProgramFixture program;
  program.write_network(network_file_text(2, {{"Alpha", {}}, {"Bravo", {{1, 10, 45}}}}));
  program.console.type("1ABY");
  EXPECT_TRUE(program.run_program().input_ended);
  EXPECT_EQ(program.rows(4, 5), (std::vector<std::string>{" ZO-0       0    Alpha", "Total      45    Bravo"}));
}

TEST(RouteReportLegTest, ANegativeRoadIsAUsHighwayAndOnlyTheLastMatchingRoadCounts) {
  ProgramFixture program;
  program.write_network(
      network_file_text(2, {{"Alpha", {{2, 5, 70}, {2, -66, 60}}}, {"Bravo", {{1, 5, 70}, {1, -66, 60}}}}));
  program.console.type("1ABY");
  EXPECT_TRUE(program.run_program().input_ended);
  EXPECT_EQ(program.rows(4, 5), (std::vector<std::string>{"US-66      60    Alpha", "Total      60    Bravo"}));
}

class AbsentPrinterTest : public RouteReportTest {
 protected:
  AbsentPrinterTest() : RouteReportTest(dos::HeadlessPrinter::absent) {}
};

TEST_F(AbsentPrinterTest, ShowsThePrinterErrorBelowTheHeaderAndPrintsNothing) {
  run_with_keys("1BDYP");
  EXPECT_EQ(rows(1, 5),
            (std::vector<std::string>{"Shortest route from:  Bravo", "To                 :  Delta",
                                      "Route   Miles    City", "printer ERROR, turn printer ON and try again", ""}));
  EXPECT_EQ(program.console.printer_bytes(), "");
}

TEST_F(AbsentPrinterTest, TheStartingPageFollowsThePrinterError) {
  run_with_keys("1BDYPX");
  EXPECT_EQ(rows(1, 1)[0], at_column(21, "  Select BEGINNING City"));
}

struct RefusedPair {
  const char* keys = "";
  std::vector<std::string> report_rows;
};

class RefusedPairTest : public RouteReportTest, public ::testing::WithParamInterface<RefusedPair> {};

TEST_P(RefusedPairTest, ShowsItsReportAndNoRoute) {
  run_with_keys(GetParam().keys);
  std::vector<std::string> expected = GetParam().report_rows;
  expected.resize(expected.size() + 3);
  EXPECT_EQ(rows(1, static_cast<int>(expected.size())), expected);
}

INSTANTIATE_TEST_SUITE_P(
    RouteEnds, RefusedPairTest,
    ::testing::Values(RefusedPair{"1AAY", {"Start and End may not be the same", "", "1 Alpha", "", " 1 Alpha"}},
                      RefusedPair{"1ZZY", {"Start and End may not be the same", "", "26 Spare 26", "", " 26 Spare 26"}},
                      RefusedPair{"1YZY", {"STARTING city is past REAL data count", "", "25 Spare 25"}},
                      RefusedPair{"1EFY", {"ENDING city is past REAL data count", "", "6 Spare 6"}}),
    [](const ::testing::TestParamInfo<RefusedPair>& info) { return std::string("keys_") + info.param.keys; });

TEST_F(RouteReportTest, AKeyEndsTheRefusalAndTheStartingPageFollows) {
  run_with_keys("1AAYX");
  EXPECT_EQ(rows(1, 1)[0], at_column(21, "  Select BEGINNING City"));
}

// After a refusal every wait is 7 x 2222 polls: a letter arriving after
// the refusal's short wait is read by the STARTING page's wait.
TEST_F(RouteReportTest, AfterARefusalTheWaitsAreShort) {
  program.console.type("1AAY");
  program.console.type("B", 40'000);
  EXPECT_TRUE(program.run_program().input_ended);
  EXPECT_EQ(rows(1, 1)[0], at_column(21, "  Select an ENDING City"));
}

// A route shown brings back waits of 7 x 32222 polls: the letter arrives
// long after a short wait of the STARTING page would have run out.
TEST_F(RouteReportTest, ARouteShownMakesTheWaitsLongAgain) {
  program.console.type("1AAYXADYX");
  program.console.type("B", 100'000);
  EXPECT_TRUE(program.run_program().input_ended);
  EXPECT_EQ(rows(1, 1)[0], at_column(21, "  Select an ENDING City"));
}

}  // namespace
}  // namespace zor::testing
