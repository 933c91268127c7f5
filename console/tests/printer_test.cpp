#include "console/dos/printer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "console/platform/headless.h"
#include "console/screen/print_screen_request.h"
#include "console/system_services.h"
#include "tests/support/temporary_directory.h"

namespace {

using test_support::TemporaryDirectory;

void print_report(std::string_view text) {
  auto printer = dos::open_text("PRN", "w");
  ASSERT_TRUE(printer);
  dos::write_text(*printer, text);
  EXPECT_EQ(dos::close(printer), 0);
}

dos::PlatformSettings with_printer(const std::string& target, const TemporaryDirectory& folder) {
  dos::PlatformSettings settings;
  settings.lpt1 = target;
  settings.start_directory = folder.path();
  return settings;
}

TEST(Printer, CapturedPrinterIsReadyAndGetsTheTextWithCrLf) {
  dos::HeadlessConsole console;
  EXPECT_EQ(dos::printer_status(), 0x9000);
  print_report("Total\n\x0c");
  EXPECT_EQ(console.printer_bytes(), "Total\r\n\x0c");
}

TEST(Printer, WithoutATargetTheStatusIsNotReadyAndPrnDoesNotOpen) {
  dos::HeadlessConsole console(dos::PlatformSettings{}, dos::HeadlessPrinter::absent);
  EXPECT_NE(dos::printer_status(), 0x9000);
  EXPECT_FALSE(dos::open_text("PRN", "w"));
}

TEST(Printer, FileTargetGetsTheBytesAppended) {
  TemporaryDirectory folder;
  dos::HeadlessConsole console(with_printer(folder.host_path("printer.out"), folder),
                               dos::HeadlessPrinter::from_settings);
  EXPECT_EQ(dos::printer_status(), 0x9000);
  print_report("one\n");
  print_report("two\n");
  EXPECT_EQ(folder.read("printer.out"), "one\r\ntwo\r\n");
}

TEST(Printer, UnwritableFileTargetIsNotReady) {
  TemporaryDirectory folder;
  dos::HeadlessConsole console(with_printer(folder.host_path("no/such/folder/printer.out"), folder),
                               dos::HeadlessPrinter::from_settings);
  EXPECT_NE(dos::printer_status(), 0x9000);
}

TEST(Printer, CommandTargetGetsTheBytesOnItsInput) {
  TemporaryDirectory folder;
  std::string command = "|cat > '" + folder.host_path("piped.out") + "'";
  dos::HeadlessConsole console(with_printer(command, folder), dos::HeadlessPrinter::from_settings);
  EXPECT_EQ(dos::printer_status(), 0x9000);
  print_report("piped\n");
  EXPECT_EQ(folder.read("piped.out"), "piped\r\n");
}

TEST(Printer, NetworkTargetGetsTheBytesOverTcp) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  ::listen(listener, 4);
  std::string received;
  int connections = 0;
  std::thread printer([listener, &received, &connections] {
    // The readiness test's connection is the job's: one connection in all.
    int connection = ::accept(listener, nullptr, nullptr);
    ++connections;
    char buffer[256];
    for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(connection);
    ::shutdown(listener, SHUT_RDWR);
    if (int late = ::accept(listener, nullptr, nullptr); late >= 0) {
      ++connections;
      ::close(late);
    }
  });
  TemporaryDirectory folder;
  std::string target = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  {
    dos::HeadlessConsole console(with_printer(target, folder), dos::HeadlessPrinter::from_settings);
    EXPECT_EQ(dos::printer_status(), 0x9000);
    print_report("network\n\x0c");
  }
  printer.join();
  ::close(listener);
  EXPECT_EQ(received, "network\r\n\x0c");
  EXPECT_EQ(connections, 1);
}

// "sh: 1: ...: not found" must not reach the screen; the program shows the
// kept lines when it ends.
TEST(Printer, FailingCommandIsNotReadyAndItsReasonIsKept) {
  TemporaryDirectory folder;
  dos::take_printer_messages();
  dos::HeadlessConsole console(with_printer("|no-such-printer-command -o raw", folder),
                               dos::HeadlessPrinter::from_settings);
  EXPECT_NE(dos::printer_status(), 0x9000);
  EXPECT_EQ(
      dos::take_printer_messages(),
      std::vector<std::string>{"printer |no-such-printer-command -o raw: command not found: no-such-printer-command"});
  auto printer = dos::open_text("PRN", "w");  // the second build prints without asking
  ASSERT_TRUE(printer);
  dos::write_text(*printer, "route\n");
  EXPECT_NE(dos::close(printer), 0);
  // The shell's own words, beside why the job failed (a broken pipe, if
  // the shell had already ended, or its exit code).
  std::string messages;
  for (const std::string& line : dos::take_printer_messages()) {
    messages += line + "\n";
  }
  // The shell says "not found", or "Permission denied" when a folder on
  // PATH cannot be searched by this user.
  EXPECT_NE(messages.find("sh: 1: no-such-printer-command: "), std::string::npos) << messages;
}

TEST(Printer, UnknownKindOfPrinterIsNotAFileName) {
  TemporaryDirectory folder;
  dos::take_printer_messages();
  dos::HeadlessConsole console(with_printer("bogus:thing", folder), dos::HeadlessPrinter::from_settings);
  EXPECT_NE(dos::printer_status(), 0x9000);
  EXPECT_FALSE(dos::open_text("PRN", "w"));
  EXPECT_FALSE(folder.exists("bogus:thing"));
  EXPECT_EQ(dos::take_printer_messages().size(), 1u);
}

// The request's bytes as the console has always sent them.
TEST(PrintScreenRequest, CarriesTheBiosDataAndTheColourTextMemory) {
  dos::ScreenImage screen;
  screen.cells.fill(0x07);
  screen.cells[0] = 'Z';
  const auto bytes = dos::encode_print_screen_request(screen);
  ASSERT_EQ(bytes.size(), 8u + 256 + 8 + 0x8000 + 4000);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("LGPS\x01\0\0\0", 8));
  const std::size_t bios = 8;
  EXPECT_EQ(bytes[bios + 0x08] | bytes[bios + 0x09] << 8, 0x378);
  EXPECT_EQ(bytes[bios + 0x49], 3);
  EXPECT_EQ(bytes[bios + 0x4A], 80);
  EXPECT_EQ(bytes[bios + 0x84], 24);
  EXPECT_EQ(bytes[264] | bytes[265] << 8 | bytes[266] << 16, 0x8000 + 4000);
  EXPECT_EQ(bytes[268], 0);
  EXPECT_EQ(bytes[272 + 0x8000], 'Z');
  EXPECT_EQ(bytes[272 + 0x8000 - 1], 0);
}

}  // namespace
