#include "print_path/request_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/environment.h"
#include "print_path/helpers.h"

namespace print_path {
namespace {

constexpr int listen_backlog = 16;
constexpr std::size_t read_chunk_bytes = 65536;

std::string system_problem(const std::string& what) { return what + ": " + std::strerror(errno); }

std::optional<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    return std::nullopt;
  }
  path.copy(address.sun_path, path.size());
  return address;
}

bool wait_until_writable(int socket, std::chrono::steady_clock::time_point deadline) {
  pollfd writable{socket, POLLOUT, 0};
  return ::poll(&writable, 1, milliseconds_until(deadline)) == 1 && (writable.revents & POLLOUT);
}

bool send_within(int socket, std::span<const std::uint8_t> bytes, std::chrono::steady_clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t count = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      if (!wait_until_writable(socket, deadline)) {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string request_directory_path(const char* runtime_directory, uid_t user) {
  if (runtime_directory != nullptr && runtime_directory[0] != '\0') {
    return std::string{runtime_directory} + "/lasergraphy";
  }
  return "/tmp/lasergraphy-" + std::to_string(user);
}

std::string request_directory_path() {
  const std::optional<std::string> runtime_directory = host::environment_variable("XDG_RUNTIME_DIR");
  return request_directory_path(runtime_directory ? runtime_directory->c_str() : nullptr, ::geteuid());
}

std::string private_directory_problem(const std::string& directory) {
  struct stat status {};
  if (::lstat(directory.c_str(), &status) != 0) {
    return system_problem("cannot use " + directory);
  }
  if (S_ISLNK(status.st_mode)) {
    return "cannot use " + directory + ": a symbolic link";
  }
  if (!S_ISDIR(status.st_mode)) {
    return "cannot use " + directory + ": not a folder";
  }
  if (status.st_uid != ::geteuid()) {
    return "cannot use " + directory + ": owned by another user";
  }
  if (status.st_mode & (S_IRWXG | S_IRWXO)) {
    return "cannot use " + directory + ": other users can reach it";
  }
  return "";
}

std::string prepare_private_directory(const std::string& directory) {
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return system_problem("cannot create " + directory);
  }
  return private_directory_problem(directory);
}

SendOutcome send_print_request(const std::string& directory, std::span<const std::uint8_t> request,
                               std::chrono::milliseconds time_limit) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  struct stat status {};
  if (::lstat(directory.c_str(), &status) != 0) {
    return SendOutcome::no_handler;
  }
  if (!private_directory_problem(directory).empty()) {
    return SendOutcome::unsafe_place;
  }
  const auto address = socket_address(directory + "/" + std::string{request_socket_name});
  if (!address) {
    return SendOutcome::no_handler;
  }
  FileDescriptor connection{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (!connection) {
    return SendOutcome::no_handler;
  }
  // A Unix socket whose queue is full refuses a non-blocking connect at once.
  if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return errno == EAGAIN ? SendOutcome::not_taken : SendOutcome::no_handler;
  }
  if (!peer_is(connection.get(), ::geteuid())) {
    return SendOutcome::foreign_listener;
  }
  if (!send_within(connection.get(), request, deadline)) {
    return SendOutcome::not_taken;
  }
  ::shutdown(connection.get(), SHUT_WR);
  return SendOutcome::sent;
}

Listener listen_for_requests(const std::string& directory) {
  std::string problem = prepare_private_directory(directory);
  if (!problem.empty()) {
    return {{}, std::move(problem)};
  }
  const std::string socket_path = directory + "/" + std::string{request_socket_name};
  const std::string fresh_path = socket_path + "." + std::to_string(::getpid());
  const auto address = socket_address(fresh_path);
  if (!address) {
    return {{}, "socket path too long: " + socket_path};
  }
  FileDescriptor listening{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (!listening) {
    return {{}, system_problem("cannot make a socket")};
  }
  ::unlink(fresh_path.c_str());
  const mode_t previous_mask = ::umask(0177);
  const int bound = ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  ::umask(previous_mask);
  if (bound != 0) {
    return {{}, system_problem("cannot listen on " + socket_path)};
  }
  if (::chmod(fresh_path.c_str(), 0600) != 0 || ::listen(listening.get(), listen_backlog) != 0 ||
      ::rename(fresh_path.c_str(), socket_path.c_str()) != 0) {
    Listener failed{{}, system_problem("cannot listen on " + socket_path)};
    ::unlink(fresh_path.c_str());
    return failed;
  }
  return {std::move(listening), ""};
}

bool peer_is(int connection, uid_t user) {
  ucred peer{};
  socklen_t peer_size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0) {
    return false;
  }
  return peer.uid == user;
}

ReadProgress read_available(int connection, RequestReader& reader) {
  std::array<std::uint8_t, read_chunk_bytes> chunk;
  while (true) {
    const ssize_t count = ::recv(connection, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (count > 0) {
      if (reader.take(std::span(chunk.data(), static_cast<std::size_t>(count))) == RequestReader::Progress::refused) {
        return ReadProgress::refused;
      }
    } else if (count == 0) {
      return ReadProgress::complete;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN) {
      return ReadProgress::needs_more;
    } else {
      return ReadProgress::refused;
    }
  }
}

}  // namespace print_path
