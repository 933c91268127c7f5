#include "print_path/printer_connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "print_path/page_render_module.h"
#include "tests/support/temporary_directory.h"

namespace print_path {
namespace {

using namespace std::chrono_literals;
using test_support::TemporaryDirectory;

PrinterTarget target_of(const std::string& value) { return std::get<PrinterTarget>(parse_printer_setting(value)); }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool print_job(const std::string& setting, std::string_view page, std::chrono::milliseconds deadline = 2000ms) {
  PrinterConnection printer(target_of(setting), deadline);
  printer.write(bytes_of(page));
  return printer.finish();
}

class PrinterConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { take_printer_messages(); }
  TemporaryDirectory folder;
};

TEST_F(PrinterConnectionTest, FileGetsEveryJobAppendedAndANewFileIsTheUsersAlone) {
  const std::string path = folder.host_path("printer.prn");
  const std::string large(300000, 'x');  // several blocks
  EXPECT_TRUE(print_job(path, "first\f"));
  EXPECT_TRUE(print_job(path, large));
  EXPECT_EQ(folder.read("printer.prn"), "first\f" + large);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(PrinterConnectionTest, ExistingFileKeepsItsMode) {
  folder.write("shared.prn", "");
  ::chmod(folder.host_path("shared.prn").c_str(), 0644);
  EXPECT_TRUE(print_job(folder.host_path("shared.prn"), "page\f"));
  struct stat status {};
  ::stat(folder.host_path("shared.prn").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(PrinterConnectionTest, ReadOnlyFileStaysAsItIsAndTheJobFails) {
  folder.write("kept.prn", "old");
  ::chmod(folder.host_path("kept.prn").c_str(), 0444);
  EXPECT_FALSE(print_job(folder.host_path("kept.prn"), "page\f"));
  EXPECT_EQ(folder.read("kept.prn"), "old");
  EXPECT_EQ(take_printer_messages(), std::vector<std::string>{"printer " + folder.host_path("kept.prn") + ": " +
                                                              folder.host_path("kept.prn") + " is read-only"});
}

TEST_F(PrinterConnectionTest, MissingFolderIsAPrinterErrorWithItsReason) {
  const std::string path = folder.host_path("no/such/printer.prn");
  EXPECT_FALSE(print_job(path, "page\f"));
  EXPECT_EQ(take_printer_messages(),
            std::vector<std::string>{"printer " + path + ": no such folder " + folder.host_path("no/such")});
}

TEST_F(PrinterConnectionTest, OwnLinkIsFollowed) {
  ASSERT_EQ(::symlink(folder.host_path("real.prn").c_str(), folder.host_path("link.prn").c_str()), 0);
  EXPECT_TRUE(print_job(folder.host_path("link.prn"), "page\f"));
  EXPECT_EQ(folder.read("real.prn"), "page\f");
}

// A link that another user left in a folder everyone can write, as in /tmp.
TEST_F(PrinterConnectionTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making another user's link needs root";
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    GTEST_SKIP() << "no user nobody";
  }
  ::mkdir(folder.host_path("shared").c_str(), 0777);
  ::chmod(folder.host_path("shared").c_str(), 01777);
  const std::string link = folder.host_path("shared/printer.prn");
  ASSERT_EQ(::symlink(folder.host_path("victim").c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_FALSE(print_job(link, "secret screen\f"));
  EXPECT_FALSE(folder.exists("victim"));
  ASSERT_EQ(take_printer_messages().size(), 1u);
}

// Nobody reads the FIFO: the job fails within the deadline, in the program
// as in the resident, and a pages printer does not even open it.
TEST_F(PrinterConnectionTest, AFifoWithoutAReaderNeverHoldsTheJob) {
  ASSERT_EQ(::mkfifo(folder.host_path("printer.fifo").c_str(), 0600), 0);
  for (const std::string& setting : {folder.host_path("printer.fifo"), "pdf:" + folder.host_path("printer.fifo")}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(print_job(setting, "page\f", 300ms)) << setting;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << setting;
    EXPECT_EQ(take_printer_messages().size(), 1u) << setting;
  }
  release_page_render_fonts();  // the pdf: job found its font
}

// A reader that comes within the deadline gets the job.
TEST_F(PrinterConnectionTest, AFifoWhoseReaderComesInTimeGetsTheJob) {
  ASSERT_EQ(::mkfifo(folder.host_path("printer.fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(100ms);
    received = folder.read("printer.fifo");
  });
  EXPECT_TRUE(print_job(folder.host_path("printer.fifo"), "page\f", 2000ms));
  reader.join();
  EXPECT_EQ(received, "page\f");
}

TEST_F(PrinterConnectionTest, CommandGetsTheJobAndItsMessagesAreKeptOffTheScreen) {
  const std::string output = folder.host_path("piped.prn");
  EXPECT_TRUE(print_job("|cat > '" + output + "'; echo 'queued as job 7' >&2", "page\r\n\f"));
  EXPECT_EQ(folder.read("piped.prn"), "page\r\n\f");
  EXPECT_EQ(take_printer_messages(),
            std::vector<std::string>{"printer |cat > '" + output + "'; echo 'queued as job 7' >&2: queued as job 7"});
}

TEST_F(PrinterConnectionTest, CommandNotFoundFailsTheJobWithTheShellsWords) {
  EXPECT_FALSE(print_job("|no-such-program-here -o raw", std::string(200000, 'x')));
  const auto messages = take_printer_messages();
  ASSERT_FALSE(messages.empty());
  std::string all;
  for (const auto& line : messages) {
    all += line + "\n";
  }
  // The shell says "not found", or "Permission denied" when a folder on
  // PATH cannot be searched by this user.
  EXPECT_NE(all.find("sh: 1: no-such-program-here: "), std::string::npos) << all;
}

// A command that never reads: the job ends by the deadline, and the next
// job prints.
TEST_F(PrinterConnectionTest, PipeNobodyReadsEndsTheJobByItsDeadline) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(print_job("|sleep 30", std::string(1000000, 'x'), 300ms));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, 2s);
  EXPECT_GE(took, 300ms);
  const auto messages = take_printer_messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], "printer |sleep 30: took no byte for 0.3 s");
  EXPECT_TRUE(print_job(folder.host_path("next.prn"), "next\f", 300ms));
  EXPECT_EQ(folder.read("next.prn"), "next\f");
}

// A loopback printer on a free port of the family, reading one connection.
struct NetworkPrinter {
  explicit NetworkPrinter(int family) {
    listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET6) {
      auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
      ipv6->sin6_family = AF_INET6;
      ipv6->sin6_addr = in6addr_loopback;
      size = sizeof *ipv6;
    } else {
      auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
      ipv4->sin_family = AF_INET;
      ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *ipv4;
    }
    ready = ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(listener, 4) == 0;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (ready) {
      reading = std::thread([this] { read_one_connection(); });
    }
  }
  ~NetworkPrinter() {
    if (reading.joinable()) {
      reading.join();
    }
    ::close(listener);
  }
  void read_one_connection() {
    const int connection = ::accept(listener, nullptr, nullptr);
    char buffer[4096];
    for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, got);
    }
    ::close(connection);
  }
  std::string take() {
    reading.join();
    return received;
  }

  int listener = -1;
  bool ready = false;
  int port = 0;
  std::string received{};
  std::thread reading{};
};

TEST_F(PrinterConnectionTest, NetworkPrinterGetsTheJobOverIpv4AndIpv6) {
  for (const auto& [family, host] :
       {std::pair{AF_INET, std::string{"127.0.0.1"}}, std::pair{AF_INET6, std::string{"[::1]"}}}) {
    NetworkPrinter printer(family);
    if (!printer.ready) {
      ::shutdown(printer.listener, SHUT_RDWR);
      continue;  // no IPv6 loopback on this host
    }
    EXPECT_TRUE(print_job("tcp:" + host + ":" + std::to_string(printer.port), "raster\f")) << host;
    EXPECT_EQ(printer.take(), "raster\f") << host;
  }
}

// A loopback port that nobody listens on.
int closed_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(socket);
  return ntohs(address.sin_port);
}

TEST_F(PrinterConnectionTest, RefusedConnectionIsAPrinterErrorWithItsReason) {
  const std::string port = std::to_string(closed_port());
  const std::string setting = "tcp:127.0.0.1:" + port;
  EXPECT_FALSE(print_job(setting, "page\f"));
  EXPECT_EQ(take_printer_messages(),
            std::vector<std::string>{"printer " + setting + ": cannot connect to 127.0.0.1 port " + port +
                                     ": Connection refused"});
}

}  // namespace
}  // namespace print_path
