#include "quilldex/path_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.h"
#include "console/system_services.h"
#include "quilldex/boxed_windows.h"
#include "quilldex/error_display.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::Columns;
using quilldex_test::SettingsIn;
using quilldex_test::TemporaryDirectory;

struct NormalizeCase {
  std::string entered;
  std::string other;  // the start directory, or the normalized source
  std::string normalized;
};

void PrintTo(const NormalizeCase& normalize_case, std::ostream* stream) {
  *stream << '"' << normalize_case.entered << "\" with \"" << normalize_case.other << '"';
}

class SourceNormalization : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(SourceNormalization, GivesTheCanonicalForm) {
  EXPECT_EQ(quilldex::NormalizeSourcePath(GetParam().entered, GetParam().other), GetParam().normalized);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SourceNormalization,
    ::testing::Values(NormalizeCase{std::string(60, ' '), "C:\\WORK", "C:\\WORK\\"},
                      NormalizeCase{"", "C:\\WORK", "C:\\WORK\\"}, NormalizeCase{" data", "C:\\WORK", "C:\\WORK\\"},
                      NormalizeCase{"   ", "C:\\", "C:\\"}, NormalizeCase{"c:data", "C:\\WORK", "C:DATA\\"},
                      NormalizeCase{"data", "C:\\WORK", "\\DATA\\"},
                      NormalizeCase{"C:\\MY DIR", "C:\\WORK", "C:\\MY\\"},
                      NormalizeCase{"c:\\data\\   ", "C:\\WORK", "C:\\DATA\\"}, NormalizeCase{"\\", "C:\\WORK", "\\"},
                      NormalizeCase{"d:", "C:\\WORK", "D:\\"}, NormalizeCase{"\x84rger", "C:\\WORK", "\\\x8eRGER\\"},
                      // A backslash put in front pushes the last character out,
                      // and one appended to 60 characters is lost.
                      NormalizeCase{std::string(60, 'a'), "C:\\", "\\" + std::string(59, 'A')},
                      NormalizeCase{"C:\\" + std::string(57, 'b'), "C:\\", "C:\\" + std::string(57, 'B')}));

class DestinationNormalization : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(DestinationNormalization, GivesTheCanonicalForm) {
  EXPECT_EQ(quilldex::NormalizeDestinationPath(GetParam().entered, GetParam().other), GetParam().normalized);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DestinationNormalization,
    ::testing::Values(NormalizeCase{std::string(60, ' '), "C:\\WORK\\", "C:\\WORK\\"},
                      NormalizeCase{" out", "C:\\WORK\\", "C:\\WORK\\"},
                      NormalizeCase{"c:data", "C:\\WORK\\", "C:\\DATA\\"},
                      NormalizeCase{"data", "C:\\WORK\\", "\\DATA\\"}, NormalizeCase{"d:", "C:\\WORK\\", "D:\\"},
                      NormalizeCase{"D:\\OUT", "C:\\WORK\\", "D:\\OUT\\"},
                      NormalizeCase{"out dir", "C:\\WORK\\", "\\OUT\\"}, NormalizeCase{"", "C:DATA\\", "C:\\DATA\\"},
                      NormalizeCase{"a:\\" + std::string(60, 'x'), "C:\\", "A:\\" + std::string(57, 'X')}));

// The path entry on drive D:, whose root holds the directories DATA and
// WORK; the program starts in `start`.
class PathEntry : public ::testing::Test {
 protected:
  explicit PathEntry(const std::string& start = "") : settings_(SettingsIn(directory_)) {
    std::filesystem::create_directories(directory_.host_path("DATA"));
    std::filesystem::create_directories(directory_.host_path("WORK"));
    if (!start.empty()) {
      settings_.start_directory = directory_.host_path(start);
    }
    console_ = std::make_unique<dos::HeadlessConsole>(settings_);
  }

  dos::ProgramEnd Enter() {
    return console_->run([this] { result_code_ = quilldex::EnterPaths(program_); });
  }

  // A console only comes after the one before it has gone.
  void RestartConsole() {
    console_.reset();
    console_ = std::make_unique<dos::HeadlessConsole>(settings_);
  }

  dos::HeadlessConsole& console() { return *console_; }
  std::string MessageRow() { return Columns(console().row_text(13), 14, 40); }

  TemporaryDirectory directory_;
  dos::PlatformSettings settings_;
  std::unique_ptr<dos::HeadlessConsole> console_;
  quilldex::Quilldex program_;
  int result_code_ = -1;
  std::string& source_ = program_.SourcePath;
  std::string& destination_ = program_.DestinationPath;
};

TEST_F(PathEntry, BlankFieldsTakeTheStartDirectoryAndPass) {
  console().type("\r\r");
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(source_, "D:\\");
  EXPECT_EQ(destination_, "D:\\");
  EXPECT_EQ(Columns(console().row_text(8), 30, 11), "Source Path");
  EXPECT_EQ(Columns(console().row_text(14), 28, 16), "Destination Path");
  EXPECT_EQ(console().attribute_at(13, 10), quilldex::SayAttribute);
}

class PathEntryInWork : public PathEntry {
 protected:
  PathEntryInWork() : PathEntry("WORK") {}
};

TEST_F(PathEntryInWork, BlankSourceIsTheStartDirectoryAndTheCurrentDirectoryIsPutBack) {
  console().type("\rD:\\DATA\r");
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(source_, "D:\\WORK\\");
  EXPECT_EQ(destination_, "D:\\DATA\\");
  EXPECT_EQ(dos::current_directory(0), "D:\\WORK");
}

TEST_F(PathEntry, EscapeAbortsWithoutTestingAnything) {
  console().type("D:\\NOSUCH\x1b");
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, quilldex::program_aborted);
  EXPECT_EQ(source_.substr(0, 10), "D:\\NOSUCH ");
  EXPECT_EQ(source_.size(), 60u);
}

TEST_F(PathEntry, CtrlQAbortsToo) {
  console().type("\x11");
  Enter();
  EXPECT_EQ(result_code_, quilldex::program_aborted);
}

TEST_F(PathEntry, UpInTheFirstFieldIsTestedLikeEnter) {
  console().type("d:\\data");
  console().press(dos::scan_code::up);
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(source_, "D:\\DATA\\");
  EXPECT_EQ(destination_, "D:\\DATA\\");
}

TEST_F(PathEntry, MissingSourceShowsItsErrorAndWaitsForEscape) {
  console().type("D:\\NOSUCH\r\r");
  dos::ProgramEnd end = Enter();
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(MessageRow(), "Invalid Path for Source File            ");
  EXPECT_EQ(Columns(console().row_text(4), 26, 30), "QUILLDEX ERROR MESSAGE DISPLAY");
}

TEST_F(PathEntry, AfterAnErrorTheNormalizedPathsAreOfferedAgain) {
  console().type("D:\\NOSUCH\rd:data\r\x1b");
  console().type(
      "\x19"
      "D:\\DATA\r\r");
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(source_, "D:\\DATA\\");
  EXPECT_EQ(destination_, "D:\\DATA\\");
}

TEST_F(PathEntry, SourceAndDestinationFailuresAreShownSourceFirst) {
  console().type("D:\\NO1\rD:\\NO2\r\x1b");
  Enter();
  EXPECT_EQ(MessageRow(), "Invalid Path for Destination File       ");
}

TEST_F(PathEntry, DriveThatDoesNotExistIsAnInvalidDrive) {
  console().type("Q:\\\r\r");
  Enter();
  EXPECT_EQ(MessageRow(), "Invalid Drive Number                    ");
}

TEST_F(PathEntry, SourceThatPassedAndIsSpoiledIsTestedAgain) {
  console().type("D:\\DATA\rD:\\NOSUCH\r\x1b");
  console().type(
      "\x19"
      "D:\\GONE\r\x19\r");
  Enter();
  EXPECT_EQ(MessageRow(), "Invalid Path for Source File            ");
}

TEST_F(PathEntry, LoneBackslashAlwaysPasses) {
  console().type("\\\r\r");
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(source_, "\\");
}

// Started on drive C:, outside drive D:; drive D: has DATA, C: has not.
class PathEntryOnDriveC : public PathEntry {
 protected:
  PathEntryOnDriveC() {
    settings_.drive_directories['D'] = directory_.host_path("DATA");
    std::filesystem::create_directories(directory_.host_path("DATA/DATA"));
    settings_.start_directory = directory_.host_path("WORK");
    RestartConsole();
  }
};

TEST_F(PathEntryOnDriveC, DestinationWithoutDriveIsTestedOnTheSourceDrive) {
  std::string start = dos::current_directory(0);
  ASSERT_EQ(start.substr(0, 2), "C:");
  console().type("D:\\DATA\r\\DATA\r");
  dos::ProgramEnd end = Enter();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(destination_, "\\DATA\\");
  EXPECT_EQ(dos::current_directory(0), start);
}

TEST_F(PathEntry, StartDirectoryThatCannotBeEnteredAgainEndsTheProgram) {
  settings_.start_directory = directory_.host_path("WORK");
  RestartConsole();
  std::filesystem::remove(directory_.host_path("WORK"));
  console().type("\\\r\r");
  dos::ProgramEnd end = Enter();
  EXPECT_EQ(end.exit_code, 3);
  EXPECT_NE(console().screen_text().find("Runtime error 3 at EnterPaths."), std::string::npos);
}

}  // namespace
