#include "request_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "print_fixture.h"
#include "request_bytes.h"

namespace lasergraphy::testing {
namespace {

namespace fs = std::filesystem;

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "lasergraphy-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_{};
};

FileDescriptor connect_to(const fs::path& socket_path) {
  FileDescriptor client{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  return client;
}

bool send_all(int socket, const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

bool has_waiting_connection(int listening_socket) {
  pollfd readable{listening_socket, POLLIN, 0};
  return ::poll(&readable, 1, 0) == 1;
}

fs::perms permissions_of(const fs::path& path) { return fs::symlink_status(path).permissions(); }

TEST(RequestSocketPlaceTest, RuntimeDirectoryIsPreferredOverTmp) {
  EXPECT_EQ(request_directory_path("/run/user/1000", 1000), "/run/user/1000/lasergraphy");
  EXPECT_EQ(request_directory_path(nullptr, 1000), "/tmp/lasergraphy-1000");
  EXPECT_EQ(request_directory_path("", 42), "/tmp/lasergraphy-42");
}

TEST(RequestSocketPlaceTest, DirectoryAndSocketArePrivateToTheUser) {
  TemporaryDirectory runtime;
  const fs::path directory = runtime.path() / "lasergraphy";
  const HookedPrintScreen hooked = hook_print_screen_in(directory.string());
  ASSERT_TRUE(hooked.listening_socket) << hooked.problem;
  EXPECT_EQ(permissions_of(directory), fs::perms::owner_all);
  const fs::path socket_path = directory / "print-screen.socket";
  EXPECT_TRUE(fs::is_socket(socket_path));
  EXPECT_EQ(permissions_of(socket_path), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator{}), 1);
}

TEST(RequestSocketPlaceTest, DirectoryOthersCanReachIsRefused) {
  TemporaryDirectory runtime;
  const fs::path directory = runtime.path() / "lasergraphy";
  fs::create_directory(directory);
  fs::permissions(directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const HookedPrintScreen hooked = hook_print_screen_in(directory.string());
  EXPECT_FALSE(hooked.listening_socket);
  EXPECT_NE(hooked.problem.find("other users"), std::string::npos) << hooked.problem;
  EXPECT_FALSE(fs::exists(directory / "print-screen.socket"));
}

TEST(RequestSocketPlaceTest, LinkInPlaceOfTheDirectoryIsRefused) {
  TemporaryDirectory runtime;
  const fs::path elsewhere = runtime.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all);
  fs::create_directory_symlink(elsewhere, runtime.path() / "lasergraphy");
  const HookedPrintScreen hooked = hook_print_screen_in((runtime.path() / "lasergraphy").string());
  EXPECT_FALSE(hooked.listening_socket);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(RequestSocketPlaceTest, SecondCopyTakesTheRequestsOver) {
  TemporaryDirectory runtime;
  const std::string directory = (runtime.path() / "lasergraphy").string();
  const HookedPrintScreen first = hook_print_screen_in(directory);
  const HookedPrintScreen second = hook_print_screen_in(directory);
  ASSERT_TRUE(first.listening_socket && second.listening_socket);
  const FileDescriptor client = connect_to(fs::path(directory) / "print-screen.socket");
  ASSERT_TRUE(client);
  EXPECT_TRUE(has_waiting_connection(second.listening_socket.get()));
  EXPECT_FALSE(has_waiting_connection(first.listening_socket.get()));
}

class ReceiveRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    handler_end.reset(ends[0]);
    sender_end.reset(ends[1]);
  }
  void TearDown() override {
    handler_end.reset();  // ends a sender that is still sending
    if (sender.joinable()) sender.join();
  }

  // A whole request is larger than what a socket holds, so it is sent while
  // the handler's end reads it.
  void send_whole_request(std::vector<std::uint8_t> bytes) {
    sender = std::thread([this, bytes = std::move(bytes)] {
      send_all(sender_end.get(), bytes);
      ::shutdown(sender_end.get(), SHUT_WR);
    });
  }

  std::variant<ScreenSnapshot, RequestRefusal> receive(uid_t owner, std::chrono::milliseconds time_limit) {
    return receive_print_request(handler_end.get(), owner, time_limit);
  }

  FileDescriptor handler_end{};
  FileDescriptor sender_end{};
  std::thread sender{};
};

TEST_F(ReceiveRequestTest, CompleteRequestFromTheOwnerIsAccepted) {
  send_whole_request(request_bytes(screen_in_mode(3)));
  EXPECT_TRUE(std::holds_alternative<ScreenSnapshot>(receive(::geteuid(), request_time_limit)));
}

TEST_F(ReceiveRequestTest, RequestFromAnotherUserIsRefused) {
  send_whole_request(request_bytes(screen_in_mode(3)));
  const auto received = receive(::geteuid() + 1, request_time_limit);
  ASSERT_TRUE(std::holds_alternative<RequestRefusal>(received));
  EXPECT_EQ(std::get<RequestRefusal>(received), RequestRefusal::foreign_peer);
}

// With no time left, a request whose end has not arrived yet is a slow one.
TEST_F(ReceiveRequestTest, RequestNotCompleteInTimeIsRefused) {
  auto bytes = request_bytes(screen_in_mode(3));
  bytes.resize(1000);
  ASSERT_TRUE(send_all(sender_end.get(), bytes));
  const auto received = receive(::geteuid(), std::chrono::milliseconds{0});
  ASSERT_TRUE(std::holds_alternative<RequestRefusal>(received));
  EXPECT_EQ(std::get<RequestRefusal>(received), RequestRefusal::too_slow);
}

TEST_F(ReceiveRequestTest, StreamPastTheLargestRequestIsRefusedWithoutReadingItAll) {
  sender = std::thread([this] {
    const std::vector<std::uint8_t> chunk(65536, 0);
    while (::send(sender_end.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  const auto received = receive(::geteuid(), request_time_limit);
  ASSERT_TRUE(std::holds_alternative<RequestRefusal>(received));
  EXPECT_EQ(std::get<RequestRefusal>(received), RequestRefusal::oversize);
}

TEST(ServeRequestsTest, MalformedRequestDoesNotStopTheHandler) {
  TemporaryDirectory runtime;
  const fs::path directory = runtime.path() / "lasergraphy";
  HookedPrintScreen hooked = hook_print_screen_in(directory.string());
  ASSERT_TRUE(hooked.listening_socket) << hooked.problem;
  ResidentState program;
  PrinterRecord printer;
  std::promise<void> printed;
  program.machine.printer.target = collecting_target(printer);
  program.machine.printer.target.close = [&] { printed.set_value(); };
  std::thread server([&] { serve_print_requests(program, hooked.listening_socket.get()); });

  const fs::path socket_path = directory / "print-screen.socket";
  auto malformed = request_bytes(screen_in_mode(3));
  malformed[0] = 'X';
  for (const auto& request : {malformed, request_bytes(screen_in_mode(3))}) {
    const FileDescriptor client = connect_to(socket_path);
    ASSERT_TRUE(client);
    ASSERT_TRUE(send_all(client.get(), request));
    ::shutdown(client.get(), SHUT_WR);
  }
  printed.get_future().wait();
  ::shutdown(hooked.listening_socket.get(), SHUT_RDWR);  // ends the server's accept loop
  server.join();
  EXPECT_EQ(printer.bytes.size(), 2051u);
  EXPECT_EQ(printer.opens, 1);
}

}  // namespace
}  // namespace lasergraphy::testing
