#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "console/headless.h"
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
  std::thread printer([listener, &received] {
    // The readiness test connects once without sending; the job follows.
    for (int connection_number = 0; connection_number < 2; ++connection_number) {
      int connection = ::accept(listener, nullptr, nullptr);
      char buffer[256];
      for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(got));
      }
      ::close(connection);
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
}

}  // namespace
