#include "request_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "resident.h"

namespace lasergraphy {
namespace {

constexpr int listen_backlog = 16;
constexpr std::size_t read_chunk_bytes = 65536;
constexpr std::chrono::milliseconds resource_shortage_pause{100};

std::string system_problem(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string prepare_private_directory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return system_problem("cannot create " + path);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return system_problem("cannot use " + path);
  if (!S_ISDIR(status.st_mode)) return "cannot use " + path + ": not a directory";
  if (status.st_uid != ::geteuid()) return "cannot use " + path + ": owned by another user";
  if (status.st_mode & (S_IRWXG | S_IRWXO)) return "cannot use " + path + ": other users can reach it";
  return "";
}

// The socket is made under a name of its own and then renamed over the
// request socket's name, so the name always leads to a listening copy.
HookedPrintScreen listen_at(const std::string& directory) {
  const std::string socket_path = directory + "/" + std::string{request_socket_name};
  const std::string fresh_path = socket_path + "." + std::to_string(::getpid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fresh_path.size() >= sizeof address.sun_path) return {{}, "socket path too long: " + socket_path};
  std::strncpy(address.sun_path, fresh_path.c_str(), sizeof address.sun_path - 1);
  FileDescriptor listening{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (!listening) return {{}, system_problem("cannot make a socket")};
  ::unlink(fresh_path.c_str());
  const mode_t previous_mask = ::umask(0177);
  const int bound = ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(previous_mask);
  if (bound != 0) return {{}, system_problem("cannot listen on " + socket_path)};
  if (::chmod(fresh_path.c_str(), 0600) != 0 || ::listen(listening.get(), listen_backlog) != 0 ||
      ::rename(fresh_path.c_str(), socket_path.c_str()) != 0) {
    HookedPrintScreen failed{{}, system_problem("cannot listen on " + socket_path)};
    ::unlink(fresh_path.c_str());
    return failed;
  }
  return {std::move(listening), ""};
}

bool peer_is(int connection, uid_t owner) {
  ucred peer{};
  socklen_t peer_size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0) return false;
  return peer.uid == owner;
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

enum class AcceptFailure { passing, resource_shortage, lasting };

AcceptFailure classify_accept_failure(int error) {
  switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
      return AcceptFailure::passing;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return AcceptFailure::resource_shortage;
    default:
      return AcceptFailure::lasting;
  }
}

}  // namespace

std::string request_directory_path(const char* runtime_directory, uid_t user) {
  if (runtime_directory != nullptr && runtime_directory[0] != '\0') {
    return std::string{runtime_directory} + "/lasergraphy";
  }
  return "/tmp/lasergraphy-" + std::to_string(user);
}

HookedPrintScreen hook_print_screen_in(const std::string& directory) {
  std::string problem = prepare_private_directory(directory);
  if (!problem.empty()) return {{}, std::move(problem)};
  return listen_at(directory);
}

HookedPrintScreen hook_print_screen() {
  return hook_print_screen_in(request_directory_path(std::getenv("XDG_RUNTIME_DIR"), ::geteuid()));
}

std::variant<ScreenSnapshot, RequestRefusal> receive_print_request(int connection, uid_t owner,
                                                                   std::chrono::milliseconds time_limit) {
  if (!peer_is(connection, owner)) return RequestRefusal::foreign_peer;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(read_chunk_bytes);
  while (true) {
    pollfd readable{connection, POLLIN, 0};
    const int ready = ::poll(&readable, 1, milliseconds_until(deadline));
    if (ready == 0) return RequestRefusal::too_slow;
    const ssize_t count = ready > 0 ? ::read(connection, chunk.data(), chunk.size()) : -1;
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // the sender is done, or the connection failed
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    if (bytes.size() > largest_request_bytes) return RequestRefusal::oversize;
  }
  return decode_print_request(bytes);
}

void serve_print_requests(ResidentState& program, int listening_socket) {
  const uid_t owner = ::geteuid();
  std::thread print_thread;
  while (true) {
    FileDescriptor connection{::accept4(listening_socket, nullptr, nullptr, SOCK_CLOEXEC)};
    if (!connection) {
      const AcceptFailure failure = classify_accept_failure(errno);
      if (failure == AcceptFailure::lasting) break;
      if (failure == AcceptFailure::resource_shortage) std::this_thread::sleep_for(resource_shortage_pause);
      continue;
    }
    auto received = receive_print_request(connection.get(), owner, request_time_limit);
    connection.reset();
    auto* snapshot = std::get_if<ScreenSnapshot>(&received);
    if (snapshot == nullptr || !enter_print_screen_handler(program)) continue;
    // busy_flag was clear, so the print before has ended or is just ending.
    if (print_thread.joinable()) print_thread.join();
    try {
      print_thread = std::thread(run_claimed_print, std::ref(program), std::move(*snapshot));
    } catch (const std::system_error&) {
      program.busy_flag.store(0);  // no thread for this print: the next request may try again
    }
  }
  if (print_thread.joinable()) print_thread.join();
}

}  // namespace lasergraphy
