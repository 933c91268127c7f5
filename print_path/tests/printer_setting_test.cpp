#include "print_path/printer_setting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
  const std::string& where = target.kind == PrinterKind::command   ? target.command
                             : target.kind == PrinterKind::network ? target.host
                                                                   : target.path;
  EXPECT_EQ(where, GetParam().where);
  EXPECT_EQ(target.port, GetParam().port);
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
                      TargetCase{"tcp:[fe80::1%eth0]:1", PrinterKind::network, "fe80::1%eth0", "1"}));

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
  EXPECT_NE(line.find("allowed: a file path, |COMMAND or tcp:HOST:PORT"), std::string::npos) << line;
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
                      BadCase{"tcp:::1:9100", "in brackets"}, BadCase{"tcp:[::1]9100", "in brackets"}));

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

}  // namespace
}  // namespace print_path
