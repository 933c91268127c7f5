#include "printer_target.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_descriptor.h"

namespace lasergraphy {
namespace {

namespace fs = std::filesystem;

class PrinterTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lasergraphy-printer-XXXXXX").string();
    directory = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(directory); }

  static bool print_bytes(PrinterTarget& target, std::string_view bytes) {
    if (!target.open()) return false;
    bool all_written = true;
    for (char byte : bytes) all_written = target.write_byte(static_cast<std::uint8_t>(byte)) && all_written;
    target.close();
    return all_written;
  }

  std::string contents(const std::string& name) const {
    std::ifstream file(directory / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  fs::path directory{};
};

TEST_F(PrinterTargetTest, FilePathGetsTheBytesAppended) {
  PrinterTarget target = make_printer_target((directory / "printer.prn").string());
  ASSERT_TRUE(print_bytes(target, "first\f"));
  ASSERT_TRUE(print_bytes(target, "second\f"));
  EXPECT_EQ(contents("printer.prn"), "first\fsecond\f");
}

TEST_F(PrinterTargetTest, UnsetOrUnreachablePrinterDoesNotOpen) {
  EXPECT_FALSE(make_printer_target("").open());
  EXPECT_FALSE(make_printer_target((directory / "missing" / "printer.prn").string()).open());
  EXPECT_FALSE(make_printer_target("tcp:no-port-given").open());
  EXPECT_FALSE(make_printer_target("tcp:127.0.0.1:").open());
}

TEST_F(PrinterTargetTest, CommandGetsTheBytesOnItsInputAndHasEndedWhenClosed) {
  const std::string output = (directory / "piped.prn").string();
  PrinterTarget target = make_printer_target("|cat > '" + output + "'");
  ASSERT_TRUE(print_bytes(target, "page\r\n\f"));
  EXPECT_EQ(contents("piped.prn"), "page\r\n\f");
}

TEST_F(PrinterTargetTest, CommandThatStopsReadingLosesTheBytes) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);  // as the resident copy runs
  PrinterTarget target = make_printer_target("|exit 0");
  ASSERT_TRUE(target.open());
  bool refused = false;
  for (int byte = 0; byte < 1000000 && !refused; ++byte) refused = !target.write_byte('x');
  target.close();
  std::signal(SIGPIPE, previous);
  EXPECT_TRUE(refused);
}

TEST_F(PrinterTargetTest, NetworkPrinterGetsTheBytesOverTcp) {
  FileDescriptor printer_socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(printer_socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(printer_socket.get(), 1), 0);
  socklen_t address_size = sizeof address;
  ::getsockname(printer_socket.get(), reinterpret_cast<sockaddr*>(&address), &address_size);

  PrinterTarget target = make_printer_target("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  ASSERT_TRUE(print_bytes(target, "raster\f"));
  const FileDescriptor connection{::accept(printer_socket.get(), nullptr, nullptr)};
  std::string received(64, '\0');
  std::size_t length = 0;
  for (ssize_t count; (count = ::read(connection.get(), received.data() + length, received.size() - length)) > 0;) {
    length += static_cast<std::size_t>(count);
  }
  received.resize(length);
  EXPECT_EQ(received, "raster\f");
}

}  // namespace
}  // namespace lasergraphy
