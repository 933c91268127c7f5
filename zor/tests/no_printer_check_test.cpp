#include <gtest/gtest.h>

#include <string>

#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

// The build without the printer-readiness test prints at once on "P".
TEST(NoPrinterCheckTest, PrintsTheCopyOnP) {
  ProgramFixture program;
  program.write_network(network_file_text(2, {{"Alpha", {{2, -90, 45}}}, {"Bravo", {{1, -90, 45}}}}));
  program.console.type("1ABYP");
  EXPECT_TRUE(program.run_program().input_ended);
  EXPECT_EQ(program.console.printer_bytes(),
            "Shortest route from:  Alpha\r\n\r"
            "To                 :  Bravo\r\n\r"
            "  \r\n\r"
            "Route   Miles    City\r\n\r"
            "  \r\n\r"
            "Start            Alpha\r\n\r"
            "US-90      45    Bravo\r\n\r"
            "        ----- \r\n\r"
            " End       45    Total Miles\r"
            "\f");
}

// Without a printer to open the copy cannot go out, and the user is told.
TEST(NoPrinterCheckTest, APrinterThatCannotBeOpenedShowsThePrinterError) {
  ProgramFixture program(dos::HeadlessPrinter::absent);
  program.write_network(network_file_text(2, {{"Alpha", {{2, -90, 45}}}, {"Bravo", {{1, -90, 45}}}}));
  program.console.type("1ABYP");
  EXPECT_TRUE(program.run_program().input_ended);
  EXPECT_EQ(program.rows(4, 4)[0], "printer ERROR, turn printer ON and try again");
}

}  // namespace
}  // namespace zor::testing
