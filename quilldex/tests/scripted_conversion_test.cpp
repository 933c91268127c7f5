#include "quilldex/scripted_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/platform/headless.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::DbaseIIITable;
using quilldex_test::FieldSpec;
using quilldex_test::RunQuilldexWith;
using quilldex_test::TemporaryDirectory;

struct ArgumentsCase {
  const char* name;
  std::vector<std::string_view> arguments;
  std::optional<std::vector<std::string>> tables;  // nothing: no request
  std::string folder;
};

void PrintTo(const ArgumentsCase& arguments, std::ostream* stream) { *stream << arguments.name; }

class ConversionArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ConversionArguments, MakeTheRequest) {
  std::optional<quilldex::ConversionRequest> request = quilldex::ReadConversionRequest(GetParam().arguments);
  ASSERT_EQ(request.has_value(), GetParam().tables.has_value());
  if (!request) {
    return;
  }
  EXPECT_EQ(request->Tables, *GetParam().tables);
  EXPECT_EQ(request->Folder, GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ConversionArguments,
    ::testing::Values(ArgumentsCase{"OneTable", {"a.dbf"}, std::vector<std::string>{"a.dbf"}, ""},
                      ArgumentsCase{"FolderBetweenTables",
                                    {"a.dbf", "-o", "out", "b.dbf"},
                                    std::vector<std::string>{"a.dbf", "b.dbf"},
                                    "out"},
                      ArgumentsCase{"FolderWithoutTable", {"-o", "out"}, std::nullopt, ""},
                      ArgumentsCase{"OptionWithoutFolder", {"a.dbf", "-o"}, std::nullopt, ""},
                      ArgumentsCase{"EmptyFolder", {"a.dbf", "-o", ""}, std::nullopt, ""},
                      ArgumentsCase{"TwoFolders", {"a.dbf", "-o", "x", "-o", "y"}, std::nullopt, ""},
                      ArgumentsCase{"OtherOption", {"a.dbf", "-x"}, std::nullopt, ""},
                      ArgumentsCase{"DashNamedAsPath", {"./-a.dbf"}, std::vector<std::string>{"./-a.dbf"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutputPathCase {
  std::string folder;
  std::string table;
  std::string output;
};

class ScriptedOutputPath : public ::testing::TestWithParam<OutputPathCase> {};

TEST_P(ScriptedOutputPath, IsBesideTheTableOrInTheFolder) {
  EXPECT_EQ(quilldex::OutputPathFor(GetParam().folder, GetParam().table), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptedOutputPath,
                         ::testing::Values(OutputPathCase{"", "people.dbf", "people.PRN"},
                                           OutputPathCase{"", "data.old/SALES.DBF", "data.old/SALES.PRN"},
                                           OutputPathCase{"out", "data/people.dbf", "out/people.PRN"},
                                           OutputPathCase{"/tmp/out/", "/srv/x.y.dbf", "/tmp/out/x.PRN"}));

const std::vector<FieldSpec> fields = {{"NAME", 'C', 10, 0}, {"AREA", 'F', 8, 2}, {"BORN", 'D', 8, 0}};
const std::string people_table = DbaseIIITable(fields, {" BAKER         1.5019610704", "*JONES      -123.0020000101"});

std::string FoxProTable() {
  std::string bytes = people_table;
  bytes[0] = 0x30;
  return bytes;
}

// Runs the conversion as a command does, on host paths.
class ScriptedConversion : public ::testing::Test {
 protected:
  ScriptedConversion() : console_(HostPathSettings()) {}

  static dos::PlatformSettings HostPathSettings() {
    dos::PlatformSettings settings;
    settings.names_are_host_paths = true;
    return settings;
  }

  dos::ProgramEnd Convert(const std::vector<std::string>& names, const std::string& folder = "") {
    quilldex::ConversionRequest request;
    for (const std::string& name : names) {
      request.Tables.push_back(directory_.host_path(name));
    }
    if (!folder.empty()) {
      request.Folder = directory_.host_path(folder);
    }
    return console_.run([&request] { quilldex::ConvertTables(request); });
  }

  TemporaryDirectory directory_;
  dos::HeadlessConsole console_;
};

TEST_F(ScriptedConversion, WritesTheBytesOfTheScreens) {
  std::string screens_output = RunQuilldexWith("\x1b\r\r\r", {{"PEOPLE.DBF", people_table}}).files.at("PEOPLE.PRN");
  directory_.write("people.dbf", people_table);
  dos::ProgramEnd end = Convert({"people.dbf"});
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.notice, "");
  EXPECT_EQ(directory_.read("people.PRN"), screens_output);
  EXPECT_EQ(console_.screen_text().find("Program halted."), std::string::npos);
}

TEST_F(ScriptedConversion, ReadOnlyTableConvertsIntoTheFolder) {
  directory_.write("people.dbf", people_table);
  std::filesystem::permissions(directory_.host_path("people.dbf"), std::filesystem::perms::owner_read);
  std::filesystem::create_directories(directory_.host_path("out"));
  EXPECT_EQ(Convert({"people.dbf"}, "out").exit_code, 0);
  EXPECT_FALSE(directory_.read("out/people.PRN").empty());
}

// Every table is tried; each failure is one line, and the first failure's
// code is the exit code.
TEST_F(ScriptedConversion, GoesOnAfterFailuresAndEndsWithTheFirstCode) {
  directory_.write("a.dbf", people_table);
  directory_.write("fox.dbf", FoxProTable());
  directory_.write("fox.PRN", "earlier output");
  directory_.write("short.dbf", DbaseIIITable(fields, {" BAKER         1.5019610704"}, 3, 2));
  directory_.write("b.dbf", people_table);
  dos::ProgramEnd end = Convert({"a.dbf", "fox.dbf", "missing.dbf", "short.dbf", "b.dbf"});
  EXPECT_EQ(end.exit_code, 210);
  const std::string folder = directory_.path() + "/";
  EXPECT_EQ(end.notice, folder +
                            "fox.dbf: error 210 (Not a dBASE data file): a Visual FoxPro table (version byte "
                            "0x30); quilldex converts dBASE III and dBASE II tables\n" +
                            folder + "missing.dbf: error 2 (File not found)\n" + folder +
                            "short.dbf: error 213 (End of file found unexpectedly)");
  EXPECT_EQ(directory_.read("fox.PRN"), "earlier output");
  EXPECT_FALSE(std::filesystem::exists(directory_.host_path("missing.PRN")));
  EXPECT_EQ(directory_.read("short.PRN"), directory_.read("a.PRN").substr(0, directory_.read("a.PRN").find('\n') + 1));
  EXPECT_EQ(directory_.read("b.PRN"), directory_.read("a.PRN"));
}

TEST_F(ScriptedConversion, OutputThatCannotBeMadeNamesTheOutput) {
  directory_.write("a.dbf", people_table);
  dos::ProgramEnd end = Convert({"a.dbf"}, "no-such-folder");
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_EQ(end.notice, directory_.path() + "/no-such-folder/a.PRN: error 2 (File not found)");
}

TEST_F(ScriptedConversion, ATableNamedAsItsOwnOutputIsLeftWhole) {
  directory_.write("x.PRN", people_table);
  dos::ProgramEnd end = Convert({"x.PRN"});
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_EQ(end.notice,
            directory_.path() + "/x.PRN: error 5 (File access denied): the output would replace the table itself");
  EXPECT_EQ(directory_.read("x.PRN"), people_table);
}

}  // namespace
