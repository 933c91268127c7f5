#include "print_path/printer_setting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace print_path {
namespace {

using test_support::TemporaryDirectory;

struct TargetCase {
  std::string value;
  PrinterKind kind;
  std::string where;  // path, command or host
  std::string port;
};

class PrinterSettingTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(PrinterSettingTest, NamesItsTarget) {
  const auto parsed = parse_printer_setting(GetParam().value);
  ASSERT_TRUE(std::holds_alternative<PrinterTarget>(parsed)) << std::get<SettingError>(parsed).line;
  const auto& target = std::get<PrinterTarget>(parsed);
  EXPECT_EQ(target.kind, GetParam().kind);
  EXPECT_EQ(target.setting, GetParam().value);
  const bool piped = target.kind == PrinterKind::command || !target.command.empty();
  const std::string& where = piped ? target.command : target.kind == PrinterKind::network ? target.host : target.path;
  EXPECT_EQ(where, GetParam().where);
  EXPECT_EQ(target.port, GetParam().port);
  EXPECT_EQ(target.page_format,
            GetParam().value.starts_with("png:") ? page_render::PageFormat::png : page_render::PageFormat::pdf);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PrinterSettingTest,
    ::testing::Values(TargetCase{"", PrinterKind::none, "", ""},
                      TargetCase{"/dev/usb/lp0", PrinterKind::file, "/dev/usb/lp0", ""},
                      TargetCase{"printer.prn", PrinterKind::file, "printer.prn", ""},
                      TargetCase{"./a:b", PrinterKind::file, "./a:b", ""},
                      TargetCase{"/tmp/x:y", PrinterKind::file, "/tmp/x:y", ""},
                      TargetCase{"|lp -d office -o raw", PrinterKind::command, "lp -d office -o raw", ""},
                      TargetCase{"tcp:printer.local:9100", PrinterKind::network, "printer.local", "9100"},
                      TargetCase{"tcp:192.168.1.20:9100", PrinterKind::network, "192.168.1.20", "9100"},
                      TargetCase{"tcp:[::1]:9100", PrinterKind::network, "::1", "9100"},
                      TargetCase{"tcp:[fe80::1%eth0]:1", PrinterKind::network, "fe80::1%eth0", "1"},
                      TargetCase{"pdf:route.pdf", PrinterKind::pages, "route.pdf", ""},
                      TargetCase{"pdf:/home/me/prints/", PrinterKind::pages, "/home/me/prints/", ""},
                      TargetCase{"pdf:|lp -d office", PrinterKind::pages, "lp -d office", ""},
                      TargetCase{"png:screen.png", PrinterKind::pages, "screen.png", ""},
                      TargetCase{"png:shots/", PrinterKind::pages, "shots/", ""}));

TEST(PrinterSettingTest, OnlyAPagesPathEndingInASlashIsAFolder) {
  for (const auto& [value, folder] : std::vector<std::pair<std::string, bool>>{{"pdf:prints/", true},
                                                                               {"png:/", true},
                                                                               {"pdf:prints", false},
                                                                               {"pdf:|cat > out/", false},
                                                                               {"out/", false}}) {
    EXPECT_EQ(is_folder_target(std::get<PrinterTarget>(parse_printer_setting(value))), folder) << value;
  }
}

struct BadCase {
  std::string value;
  std::string says;
};

class BadPrinterSettingTest : public ::testing::TestWithParam<BadCase> {};

// One line: the setting, the value, what is wrong and what is allowed.
TEST_P(BadPrinterSettingTest, IsOneLineNamingSettingValueAndWhatIsAllowed) {
  const auto parsed = parse_printer_setting(GetParam().value);
  ASSERT_TRUE(std::holds_alternative<SettingError>(parsed));
  const std::string& line = std::get<SettingError>(parsed).line;
  EXPECT_TRUE(line.starts_with("DOS_LPT1=" + GetParam().value + ": ")) << line;
  EXPECT_NE(line.find(GetParam().says), std::string::npos) << line;
  EXPECT_TRUE(
      line.ends_with("; allowed: a file path, |COMMAND, tcp:HOST:PORT, pdf:FILE, pdf:FOLDER/, "
                     "pdf:|COMMAND, png:FILE or png:FOLDER/"))
      << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadPrinterSettingTest,
    ::testing::Values(BadCase{"bogus:thing", "\"bogus:\" is not a kind of printer"},
                      BadCase{"TCP:host:9100", "\"TCP:\" is not a kind of printer"},
                      BadCase{"lpt:", "\"lpt:\" is not a kind of printer"}, BadCase{"|", "no command"},
                      BadCase{"|  ", "no command"}, BadCase{"tcp:host", "no :PORT"}, BadCase{"tcp::9100", "no host"},
                      BadCase{"tcp:host:", "port is a number"}, BadCase{"tcp:host:0", "port is a number"},
                      BadCase{"tcp:host:65536", "port is a number"}, BadCase{"tcp:host:ipp", "port is a number"},
                      BadCase{"tcp:::1:9100", "in brackets"}, BadCase{"tcp:[::1]9100", "in brackets"},
                      BadCase{"pdf:", "no file or folder after pdf:"}, BadCase{"png:", "no file or folder after png:"},
                      BadCase{"pdf:|", "no command"}, BadCase{"pdf:| ", "no command"},
                      BadCase{"png:|lp", "only pdf: pages are piped"}, BadCase{"PDF:x.pdf", "\"PDF:\" is not"},
                      BadCase{"ps:out.ps", "\"ps:\" is not a kind of printer"}));

TEST(WriteDeadlineTest, SecondsAboveZeroAreTakenAndTheDefaultIsTen) {
  EXPECT_EQ(std::get<std::chrono::milliseconds>(parse_write_deadline("")).count(), 10000);
  EXPECT_EQ(std::get<std::chrono::milliseconds>(parse_write_deadline("3")).count(), 3000);
  EXPECT_EQ(std::get<std::chrono::milliseconds>(parse_write_deadline("0.25")).count(), 250);
  for (const char* bad : {"0", "-1", "ten", "5s", "1e9", "nan"}) {
    const auto parsed = parse_write_deadline(bad);
    ASSERT_TRUE(std::holds_alternative<SettingError>(parsed)) << bad;
    EXPECT_TRUE(std::get<SettingError>(parsed).line.starts_with(std::string("DOS_PRINTER_TIMEOUT_S=") + bad + ": "));
  }
}

PrinterTarget target_of(const std::string& value) { return std::get<PrinterTarget>(parse_printer_setting(value)); }

TEST(PrinterTargetProblemTest, SaysWhyThePrinterCannotTakeAJob) {
  TemporaryDirectory folder;
  folder.write("read-only.prn", "");
  ::chmod(folder.host_path("read-only.prn").c_str(), 0444);
  EXPECT_EQ(printer_target_problem(target_of(folder.host_path("new.prn"))), "");
  EXPECT_EQ(printer_target_problem(target_of("|cat > /dev/null")), "");
  EXPECT_EQ(printer_target_problem(target_of("tcp:127.0.0.1:9100")), "");
  EXPECT_EQ(printer_target_problem(target_of(folder.host_path("no/such/out.prn"))),
            "no such folder " + folder.host_path("no/such"));
  EXPECT_EQ(printer_target_problem(target_of(folder.host_path("read-only.prn"))),
            folder.host_path("read-only.prn") + " is read-only");
  EXPECT_EQ(printer_target_problem(target_of(folder.path())), folder.path() + " is a folder");
  EXPECT_EQ(printer_target_problem(target_of("|no-such-program-here -o raw")),
            "command not found: no-such-program-here");
  EXPECT_TRUE(printer_target_problem(target_of("tcp:no-such-host.invalid:9100")).starts_with("unknown host"));
  EXPECT_TRUE(printer_target_problem(PrinterTarget{}).starts_with("DOS_LPT1 is not set"));
}

// The pages printers are checked as files are: the folder they write in.
TEST(PrinterTargetProblemTest, PagesPrintersNeedAFolderToWriteIn) {
  TemporaryDirectory folder;
  folder.write("read-only.pdf", "");
  ::chmod(folder.host_path("read-only.pdf").c_str(), 0444);
  EXPECT_EQ(printer_target_problem(target_of("pdf:" + folder.host_path("route.pdf"))), "");
  EXPECT_EQ(printer_target_problem(target_of("png:" + folder.path() + "/")), "");
  EXPECT_EQ(printer_target_problem(target_of("pdf:|cat > /dev/null")), "");
  EXPECT_EQ(printer_target_problem(target_of("pdf:" + folder.host_path("no/such/route.pdf"))),
            "no such folder " + folder.host_path("no/such"));
  EXPECT_EQ(printer_target_problem(target_of("png:" + folder.host_path("no/such/"))),
            "no such folder " + folder.host_path("no/such/"));
  EXPECT_EQ(printer_target_problem(target_of("pdf:" + folder.host_path("read-only.pdf"))),
            folder.host_path("read-only.pdf") + " is read-only");
  EXPECT_EQ(printer_target_problem(target_of("pdf:" + folder.path())),
            folder.path() + " is a folder (with a / at its end, each job is a new file in it)");
  EXPECT_EQ(printer_target_problem(target_of("pdf:|no-such-program-here -d office")),
            "command not found: no-such-program-here");
}

// Not for root, whom the folder's bits do not hold back.
TEST(PrinterTargetProblemTest, FolderTargetInAFolderNotWritableIsRefused) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root may write in any folder";
  }
  TemporaryDirectory folder;
  std::filesystem::create_directory(folder.host_path("locked"));
  ::chmod(folder.host_path("locked").c_str(), 0500);
  EXPECT_EQ(printer_target_problem(target_of("pdf:" + folder.host_path("locked") + "/")),
            "cannot write in the folder " + folder.host_path("locked") + "/");
  ::chmod(folder.host_path("locked").c_str(), 0700);
}

}  // namespace
}  // namespace print_path
