#include "print_path/request_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temporary_directory.h"
#include "tests/support/unix_socket.h"

namespace print_path {
namespace {

using namespace std::chrono_literals;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;

std::vector<std::uint8_t> text_request() {
  ScreenSnapshot screen;
  screen.bios_data_area[bios_offset::video_mode] = 3;
  screen.text_memory.assign(colour_text_start + 4000, 'A');
  return encode_print_request(screen);
}

FileDescriptor connect_to(const std::string& socket_path) {
  return test_support::connect_to_unix_socket(socket_path, SOCK_NONBLOCK);
}

// Reads the one request waiting on the listener.
std::variant<ScreenSnapshot, RequestRefusal> receive_one(int listener) {
  pollfd waiting{listener, POLLIN, 0};
  if (::poll(&waiting, 1, 1000) != 1) {
    return RequestRefusal::too_slow;
  }
  const FileDescriptor connection{::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)};
  RequestReader reader;
  for (ReadProgress progress = ReadProgress::needs_more; progress == ReadProgress::needs_more;) {
    pollfd readable{connection.get(), POLLIN, 0};
    if (::poll(&readable, 1, 1000) != 1) {
      return RequestRefusal::too_slow;
    }
    progress = read_available(connection.get(), reader);
  }
  return reader.finish();
}

class RequestSocketTest : public ::testing::Test {
 protected:
  std::string directory() const { return runtime.host_path("lasergraphy"); }
  std::string socket_path() const { return directory() + "/print-screen.socket"; }
  TemporaryDirectory runtime;
};

TEST(RequestPlaceTest, RuntimeDirectoryIsPreferredOverTmp) {
  EXPECT_EQ(request_directory_path("/run/user/1000", 1000), "/run/user/1000/lasergraphy");
  EXPECT_EQ(request_directory_path(nullptr, 1000), "/tmp/lasergraphy-1000");
  EXPECT_EQ(request_directory_path("", 42), "/tmp/lasergraphy-42");
}

TEST_F(RequestSocketTest, ListenerMakesAPrivateFolderAndSocket) {
  const Listener listener = listen_for_requests(directory());
  ASSERT_TRUE(listener.socket) << listener.problem;
  EXPECT_EQ(fs::status(directory()).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_socket(socket_path()));
  EXPECT_EQ(fs::status(socket_path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(directory()), fs::directory_iterator{}), 1);
}

TEST_F(RequestSocketTest, SentRequestArrivesWhole) {
  const Listener listener = listen_for_requests(directory());
  ASSERT_TRUE(listener.socket) << listener.problem;
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::sent);
  const auto received = receive_one(listener.socket.get());
  ASSERT_TRUE(std::holds_alternative<ScreenSnapshot>(received));
  EXPECT_EQ(encode_print_request(std::get<ScreenSnapshot>(received)), text_request());
}

TEST_F(RequestSocketTest, WithoutAHandlerNothingIsSent) {
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::no_handler);
  fs::create_directory(directory());
  fs::permissions(directory(), fs::perms::owner_all);
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::no_handler);
}

// A folder that others could have made or can reach gets no screen, even
// with a listener in it.
TEST_F(RequestSocketTest, FolderOthersCanReachGetsNoScreen) {
  const Listener listener = listen_for_requests(directory());
  ASSERT_TRUE(listener.socket) << listener.problem;
  fs::permissions(directory(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::unsafe_place);
  pollfd waiting{listener.socket.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "not even a connection";
  EXPECT_FALSE(listen_for_requests(directory()).socket) << "the handler refuses it too";
}

TEST_F(RequestSocketTest, LinkInPlaceOfTheFolderGetsNoScreen) {
  const std::string elsewhere = runtime.host_path("elsewhere");
  const Listener listener = listen_for_requests(elsewhere);
  ASSERT_TRUE(listener.socket) << listener.problem;
  fs::create_directory_symlink(elsewhere, directory());
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::unsafe_place);
  EXPECT_FALSE(listen_for_requests(directory()).socket);
}

// Another user who made the folder first, as in /tmp, with a listener in it.
TEST_F(RequestSocketTest, FolderSquattedByAnotherUserGetsNoScreen) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making another user's folder needs root";
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    GTEST_SKIP() << "no user nobody";
  }
  const Listener listener = listen_for_requests(directory());
  ASSERT_TRUE(listener.socket) << listener.problem;
  ASSERT_EQ(::chown(directory().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::chown(socket_path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::unsafe_place);
  pollfd waiting{listener.socket.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 0), 0);
}

// The folder is the user's, but the socket's listener is another user.
TEST_F(RequestSocketTest, ListenerOfAnotherUserGetsNoScreen) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a listener of another user needs root";
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    GTEST_SKIP() << "no user nobody";
  }
  ASSERT_EQ(prepare_private_directory(directory()), "");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The listener's user is the one who called listen().
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path().copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0) {
      ::_exit(2);
    }
    ::listen(socket, 4);
    if (::write(ready[1], "l", 1) != 1) {
      ::_exit(2);
    }
    ::usleep(300000);  // time for the sender to connect, look and leave
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 1) {
      const int connection = ::accept(socket, nullptr, nullptr);
      char byte = 0;
      ::_exit(::read(connection, &byte, 1) > 0 ? 1 : 0);
    }
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::foreign_listener);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's listener got bytes";
  ::close(ready[0]);
  ::close(ready[1]);
}

// A handler that takes nothing: its queue fills, and a Print Screen still
// returns at once.
TEST_F(RequestSocketTest, FullQueueReturnsWithinAHundredMilliseconds) {
  const Listener listener = listen_for_requests(directory());
  ASSERT_TRUE(listener.socket) << listener.problem;
  std::vector<FileDescriptor> waiting;
  for (FileDescriptor client; (client = connect_to(socket_path()));) {
    waiting.push_back(std::move(client));
  }
  ASSERT_FALSE(waiting.empty());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(send_print_request(directory(), text_request()), SendOutcome::not_taken);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
}

// A handler that accepts but does not read has the request sent into the
// socket's buffer or given up by the time limit.
TEST_F(RequestSocketTest, HandlerThatDoesNotReadCannotHoldTheSender) {
  const Listener listener = listen_for_requests(directory());
  ASSERT_TRUE(listener.socket) << listener.problem;
  ScreenSnapshot largest;
  largest.text_memory.assign(65536, 1);
  for (auto& plane : largest.planes) {
    plane.assign(65536, 2);
  }
  const auto started = std::chrono::steady_clock::now();
  for (int request = 0; request < 5; ++request) {
    send_print_request(directory(), encode_print_request(largest));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5 * 100ms);
}

}  // namespace
}  // namespace print_path
