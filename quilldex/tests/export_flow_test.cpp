#include "quilldex/export_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "console/console.h"
#include "quilldex/error_display.h"
#include "quilldex/fatal_error.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::Columns;
using quilldex_test::DbaseIIITable;
using quilldex_test::FieldSpec;
using quilldex_test::ReadSourceLines;
using quilldex_test::RunQuilldexWith;
using quilldex_test::SettingsIn;
using quilldex_test::TemporaryDirectory;
using test_support::ProgramRun;

const std::vector<FieldSpec> people_fields = {{"NAME", 'C', 10, 0}, {"AGE", 'N', 3, 0}};
const std::string people_table = DbaseIIITable(people_fields, {" BAKER      42", "*JONES       7"});
const std::string people_lines = " BAKER       42 \r\n*JONES        7 \r\n";

// Help screen Esc, Enter in both path fields, Enter on the first table.
const std::string to_the_finished_screen = "\x1b\r\r\r";

// The message, from the 13th screen row.
std::string MessageOnTheErrorDisplay(const std::string& row_13) { return Columns(row_13, 14, 40); }

// The whole program in drive D:, its current directory.
class Quilldex : public ::testing::Test {
 protected:
  Quilldex() : console_(SettingsIn(directory_)) {}

  dos::ProgramEnd Run(const std::string& keys) {
    console_.type(keys);
    return console_.run(quilldex::RunQuilldex);
  }

  TemporaryDirectory directory_;
  dos::HeadlessConsole console_;
};

TEST(QuilldexRun, HelpScreenStaysUntilEscape) {
  const ProgramRun run = RunQuilldexWith("x \r");
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, ReadSourceLines("screens/help.txt"));
}

TEST(QuilldexRun, EscapeOnTheHelpScreenGoesOnToThePathEntry) {
  const ProgramRun run = RunQuilldexWith("x\x1b");
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(Columns(run.screen_rows[4], 30, 21), "DBF FILE DUMP UTILITY");
}

TEST(QuilldexRun, EscapeInThePathEntryEndsWithProgramAborted) {
  const ProgramRun run = RunQuilldexWith("\x1b\x1b");
  EXPECT_FALSE(run.input_ended);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(MessageOnTheErrorDisplay(run.screen_rows[12]), "Program Aborted" + std::string(25, ' '));
}

TEST(QuilldexRun, DirectoryWithoutTablesEndsWithFileNotFound) {
  const ProgramRun run = RunQuilldexWith("\x1b\r\r\x1b");
  EXPECT_FALSE(run.input_ended);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(MessageOnTheErrorDisplay(run.screen_rows[12]), "File Not Found" + std::string(26, ' '));
}

TEST(QuilldexRun, ConvertedTableShowsTheFinishedScreen) {
  const ProgramRun run = RunQuilldexWith(to_the_finished_screen, {{"PEOPLE.DBF", people_table}});
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, ReadSourceLines("screens/finished.txt"));
  EXPECT_EQ(run.files.at("PEOPLE.PRN"), people_lines);
}

TEST(QuilldexRun, EscapeOnTheFinishedScreenShowsTheFinalScreenAndEnds) {
  const ProgramRun run = RunQuilldexWith(to_the_finished_screen + "\x1b", {{"PEOPLE.DBF", people_table}});
  EXPECT_FALSE(run.input_ended);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.screen_rows, ReadSourceLines("screens/final.txt"));
}

TEST_F(Quilldex, AnotherKeyStartsAnotherConversionWithTheLastPaths) {
  std::filesystem::create_directories(directory_.host_path("OUT"));
  directory_.write("IN/PEOPLE.DBF", people_table);
  directory_.write("IN/EMPTY.DBF", DbaseIIITable(people_fields, {}));
  dos::ProgramEnd end =
      Run("\x1b"
          "D:\\IN\rD:\\OUT\r\r"
          "x");
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(Columns(console_.row_text(10), 13, 8), "D:\\IN\\  ");
  EXPECT_EQ(Columns(console_.row_text(16), 13, 8), "D:\\OUT\\ ");
  EXPECT_EQ(directory_.read("OUT/EMPTY.PRN"), "");
}

TEST_F(Quilldex, SecondConversionWritesTheSecondTable) {
  std::filesystem::create_directories(directory_.host_path("OUT"));
  directory_.write("IN/PEOPLE.DBF", people_table);
  directory_.write("IN/EMPTY.DBF", DbaseIIITable(people_fields, {}));
  console_.type(
      "\x1b"
      "D:\\IN\rD:\\OUT\r\r"
      "x"
      "\r\r");
  console_.press(dos::scan_code::down);
  console_.type("\r\x1b");
  dos::ProgramEnd end = console_.run(quilldex::RunQuilldex);
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(directory_.read("OUT/EMPTY.PRN"), "");
  EXPECT_EQ(directory_.read("OUT/PEOPLE.PRN"), people_lines);
}

TEST(QuilldexRun, TableWithoutRecordsGivesAnEmptyFileAndTheFinishedScreen) {
  const ProgramRun run = RunQuilldexWith(
      to_the_finished_screen,
      {{"PRN.DBF", ""}, {"EMPTY.DBF", DbaseIIITable(people_fields, {})}, {"EMPTY.PRN", "old contents"}});
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.files.at("EMPTY.PRN"), "");
  EXPECT_EQ(Columns(run.screen_rows[5], 12, 58), "QUILLDEX has finished reformatting the file you asked for.");
}

TEST(QuilldexRun, FileThatIsNotATableEndsWithTheFatalReport) {
  const ProgramRun run = RunQuilldexWith(to_the_finished_screen, {{"BROKEN.DBF", "this is no table at all"}});
  EXPECT_EQ(run.exit_code, 210);
  EXPECT_NE(run.screen_text.find(
                "Program halted.\nError # 210 (Not a dBASE data file)\nD:\\BROKEN.DBF is not a dBASE database.\n"),
            std::string::npos);
}

TEST_F(Quilldex, OutputThatCannotBeCreatedEndsWithARuntimeError) {
  directory_.write("PEOPLE.DBF", people_table);
  std::filesystem::create_directories(directory_.host_path("PEOPLE.PRN"));
  dos::ProgramEnd end = Run(to_the_finished_screen);
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_NE(console_.screen_text().find("Runtime error 5 at CreateOutputFile."), std::string::npos);
}

// The lines written before a record that is not there reach the file, even
// though the program ends through the fatal report.
TEST(QuilldexRun, TableShorterThanItsCountKeepsTheLinesBeforeTheMissingRecord) {
  const ProgramRun run =
      RunQuilldexWith(to_the_finished_screen,
                      {{"PEOPLE.DBF", DbaseIIITable(people_fields, {" BAKER      42", "*JONES       7"}, 3, 3)}});
  EXPECT_EQ(run.exit_code, 213);
  EXPECT_NE(run.screen_text.find("Error # 213 (End of file found unexpectedly)\n"), std::string::npos);
  EXPECT_EQ(run.files.at("PEOPLE.PRN"), people_lines);
}

// A read-only output file is refused as DOS refuses it, whoever runs the
// program: the permission bits decide, not the right to write anyway.
TEST_F(Quilldex, ReadOnlyOutputFileIsRefusedAndKept) {
  directory_.write("PEOPLE.DBF", people_table);
  directory_.write("PEOPLE.PRN", "kept");
  std::filesystem::permissions(directory_.host_path("PEOPLE.PRN"), std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::group_read |
                                                                       std::filesystem::perms::others_read);
  dos::ProgramEnd end = Run(to_the_finished_screen);
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_NE(console_.screen_text().find("Runtime error 5 at CreateOutputFile."), std::string::npos);
  EXPECT_EQ(directory_.read("PEOPLE.PRN"), "kept");
  EXPECT_EQ(
      std::filesystem::status(directory_.host_path("PEOPLE.PRN")).permissions() & std::filesystem::perms::owner_write,
      std::filesystem::perms::none);
}

// The output file is made only once the table has opened, so a refused
// table leaves an earlier output of its name as it was, and makes none.
struct RefusedTableCase {
  const char* name;
  std::string table;
  std::optional<std::string> earlier_output;
  int exit_code;
  std::string notice;
};

void PrintTo(const RefusedTableCase& refused, std::ostream* stream) { *stream << refused.name; }

class RefusedTableOutput : public Quilldex, public ::testing::WithParamInterface<RefusedTableCase> {};

TEST_P(RefusedTableOutput, IsNeitherEmptiedNorMade) {
  directory_.write("T.DBF", GetParam().table);
  if (GetParam().earlier_output) {
    directory_.write("T.PRN", *GetParam().earlier_output);
  }
  dos::ProgramEnd end = Run(to_the_finished_screen);
  EXPECT_EQ(end.exit_code, GetParam().exit_code);
  EXPECT_EQ(end.notice, GetParam().notice);
  if (GetParam().earlier_output) {
    EXPECT_EQ(directory_.read("T.PRN"), *GetParam().earlier_output);
  } else {
    EXPECT_FALSE(std::filesystem::exists(directory_.host_path("T.PRN")));
  }
}

std::string FoxProTable() {
  std::string bytes = people_table;
  bytes[0] = 0x30;
  return bytes;
}

const std::string fox_pro_notice =
    "D:\\T.DBF: a Visual FoxPro table (version byte 0x30); quilldex converts dBASE III and dBASE II tables";

INSTANTIATE_TEST_SUITE_P(
    Tables, RefusedTableOutput,
    ::testing::Values(
        RefusedTableCase{"FoxProBesideAnEarlierOutput", FoxProTable(), "earlier output\r\n", 210, fox_pro_notice},
        RefusedTableCase{"FoxProAlone", FoxProTable(), std::nullopt, 210, fox_pro_notice},
        RefusedTableCase{"BadHeader", "no table", "earlier output\r\n", 210,
                         "D:\\T.DBF: not a dBASE table (version byte 0x6E); quilldex converts dBASE III and dBASE "
                         "II tables"},
        RefusedTableCase{"FieldOfTypeB", DbaseIIITable({{"PRICE", 'B', 8, 0}}, {}), std::nullopt, 211,
                         "D:\\T.DBF: a dBASE III table with the field PRICE of type B; quilldex converts fields of "
                         "type C, D, F, L, M and N"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuilldexRun, ReadOnlyTableConverts) {
  TemporaryDirectory directory;
  directory.write("PEOPLE.DBF", people_table);
  std::filesystem::permissions(directory.host_path("PEOPLE.DBF"), std::filesystem::perms::owner_read);
  dos::HeadlessConsole console(SettingsIn(directory));
  console.type(to_the_finished_screen);
  dos::ProgramEnd end = console.run(quilldex::RunQuilldex);
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(directory.read("PEOPLE.PRN"), people_lines);
}

// F (float) fields are stored as N fields are and convert alike.
TEST(QuilldexRun, FloatFieldConvertsAsANumericField) {
  auto lines_of = [](char type) {
    std::string table = DbaseIIITable({{"NAME", 'C', 10, 0}, {"AREA", type, 12, 4}},
                                      {" BAKER          12.3456", "*JONES       -1234.5000"});
    return RunQuilldexWith(to_the_finished_screen, {{"T.DBF", table}}).files.at("T.PRN");
  };
  EXPECT_EQ(lines_of('F'), " BAKER           12.3456 \r\n*JONES        -1234.5000 \r\n");
  EXPECT_EQ(lines_of('F'), lines_of('N'));
}

// The destination is held to a path's 60 characters: an output name that
// would not fit is refused with the error display, never written cut.
struct DestinationCase {
  const char* name;
  std::string destination;  // below D:\, already there
  bool written;
};

void PrintTo(const DestinationCase& destination, std::ostream* stream) { *stream << destination.name; }

class LongDestination : public Quilldex, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(LongDestination, IsWrittenOnlyWhenTheOutputNameFits) {
  const std::string folders = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\" + GetParam().destination;
  std::string host_folders = folders;
  std::replace(host_folders.begin(), host_folders.end(), '\\', '/');
  std::filesystem::create_directories(directory_.host_path(host_folders));
  directory_.write("ABCDEFGH.DBF", people_table);
  dos::ProgramEnd end = Run("\x1b\rD:\\" + folders + "\r\r");
  EXPECT_TRUE(end.input_ended);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_.path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  if (GetParam().written) {
    EXPECT_EQ(directory_.read(host_folders + "/ABCDEFGH.PRN"), people_lines);
    EXPECT_EQ(files, 2u);
  } else {
    EXPECT_EQ(MessageOnTheErrorDisplay(console_.row_text(13)), "Invalid Path for Destination File       ");
    EXPECT_EQ(files, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LongDestination,
                         ::testing::Values(DestinationCase{"NameOfSixtyCharacters", "EEEEEEEE", true},
                                           DestinationCase{"NameOfSixtyOneCharacters", "EEEEEEE.E", false},
                                           DestinationCase{"LongerStill", "EEEEEEEE\\FFFFFFFF", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Quilldex, AfterARefusedDestinationThePathsAreEnteredAgain) {
  std::filesystem::create_directories(directory_.host_path("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEE.E"));
  directory_.write("ABCDEFGH.DBF", people_table);
  dos::ProgramEnd end = Run("\x1b\rD:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEE.E\r\r\x1b");
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(Columns(console_.row_text(5), 30, 21), "DBF FILE DUMP UTILITY");
}

class QuilldexOnAFullDisk : public Quilldex {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/dev/full")) {
      GTEST_SKIP() << "no /dev/full on this host";
    }
    std::filesystem::create_symlink("/dev/full", directory_.host_path("PEOPLE.PRN"));
  }
};

TEST_F(QuilldexOnAFullDisk, FailedWriteShowsDiskWriteErrorUntilEscape) {
  std::vector<std::string> records(20000, " ANYBODY     99");
  directory_.write("PEOPLE.DBF", DbaseIIITable(people_fields, records));
  dos::ProgramEnd end = Run(to_the_finished_screen + "x");
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(MessageOnTheErrorDisplay(console_.row_text(13)), "Disk Write Error" + std::string(24, ' '));
  console_.type("\x1b");
  end = console_.run([] { quilldex::ShowError(101); });
  EXPECT_FALSE(end.input_ended);
}

// The last part of the output reaches the disk only when the file is
// closed: a failure there is reported like any other failed write.
TEST_F(QuilldexOnAFullDisk, FailureOfTheLastBufferedPartIsReportedToo) {
  directory_.write("PEOPLE.DBF", people_table);
  dos::ProgramEnd end = Run(to_the_finished_screen + "\x1b");
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(end.exit_code, quilldex::output_incomplete_exit_code);
  EXPECT_EQ(MessageOnTheErrorDisplay(console_.row_text(13)), "Disk Write Error" + std::string(24, ' '));
}

struct MessageCase {
  int code;
  std::string message;
};

void PrintTo(const MessageCase& message_case, std::ostream* stream) { *stream << message_case.code; }

class ErrorDisplay : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorDisplay, ShowsTheMessageOfTheCode) {
  dos::HeadlessConsole console;
  console.type("\x1b");
  console.run([] { quilldex::ShowError(GetParam().code); });
  EXPECT_EQ(MessageOnTheErrorDisplay(console.row_text(13)),
            GetParam().message + std::string(40 - GetParam().message.size(), ' '));
  EXPECT_EQ(Columns(console.row_text(4), 26, 30), "QUILLDEX ERROR MESSAGE DISPLAY");
  EXPECT_EQ(console.attribute_at(14, 13), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorDisplay,
    ::testing::Values(MessageCase{0, "No Error"}, MessageCase{1, "Invalid Function Number"},
                      MessageCase{2, "File Not Found"}, MessageCase{3, "Invalid Path Specification"},
                      MessageCase{4, "Too Many Open Files"}, MessageCase{5, "Access Denied"},
                      MessageCase{12, "Invalid File Access Code"}, MessageCase{15, "Invalid Drive Number"},
                      MessageCase{101, "Disk Write Error"}, MessageCase{105, "File Not Open for Output"},
                      MessageCase{250, "Invalid Path for Source File"},
                      MessageCase{251, "Invalid Path for Destination File"}, MessageCase{252, "Program Aborted"},
                      MessageCase{253, "File Not Found"}, MessageCase{7, "Unspecified Dos Error"},
                      MessageCase{106, "Unspecified Dos Error"}));

TEST(ErrorDisplayWait, CodesAbove251ReturnWithoutReadingAKey) {
  dos::HeadlessConsole console;
  for (int code : {252, 253}) {
    dos::ProgramEnd end = console.run([code] { quilldex::ShowError(code); });
    EXPECT_FALSE(end.input_ended) << code;
  }
}

TEST(ErrorDisplayWait, OtherCodesRedrawOnEveryKeyUntilEscape) {
  dos::HeadlessConsole console;
  console.type("ab");
  dos::ProgramEnd end = console.run([] { quilldex::ShowError(101); });
  EXPECT_TRUE(end.input_ended);
  console.type("\r\x1b");
  end = console.run([] { quilldex::ShowError(101); });
  EXPECT_FALSE(end.input_ended);
}

TEST(FatalReport, NoPendingErrorWritesNothing) {
  dos::HeadlessConsole console;
  quilldex::FatalError error;
  dos::ProgramEnd end = console.run([&] { quilldex::ReportFatalError(error); });
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(console.screen_text(), "");
  EXPECT_EQ(console.bells(), 0);
}

TEST(FatalReport, WritesCodeTextAndDetailAndEndsWithTheCode) {
  dos::HeadlessConsole console;
  quilldex::FatalError error{2, "Failure to open SALES.DBF [OpenDbf]"};
  dos::move_cursor(1, 5);
  dos::ProgramEnd end = console.run([&] { quilldex::ReportFatalError(error); });
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(console.screen_text(),
            "\n\n\n\n\nProgram halted.\nError #   2 (File not found)\nFailure to open SALES.DBF [OpenDbf]\n");
  EXPECT_EQ(error.ErrorDetail, "");
}

TEST(FatalReport, CodeOutsideTheTableIsAnUndefinedError) {
  EXPECT_EQ(quilldex::FatalErrorText(7), "Undefined error");
  EXPECT_EQ(quilldex::FatalErrorText(162), "Hardware failure");
  EXPECT_EQ(quilldex::FatalErrorText(217), "Insufficient memory");
}

}  // namespace
