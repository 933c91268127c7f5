#include "printer_target.h"

#include <fcntl.h>
#include <netdb.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include "file_descriptor.h"

extern char** environ;

namespace lasergraphy {
namespace {

enum class TargetKind { none, file, command, network };

struct PrinterConnection {
  TargetKind kind = TargetKind::none;
  std::string where{};  // the path, the command or HOST:PORT
  FileDescriptor output{};
  pid_t command_process = -1;
};

constexpr std::string_view command_prefix = "|";
constexpr std::string_view network_prefix = "tcp:";

FileDescriptor open_file(const std::string& path) {
  return FileDescriptor{::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666)};
}

// The command runs with the pipe as its standard input and with the signals
// that the resident copy ignores back at their defaults.
bool start_command(PrinterConnection& connection) {
  int pipe_ends[2] = {-1, -1};
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
  FileDescriptor read_end{pipe_ends[0]};
  FileDescriptor write_end{pipe_ends[1]};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string shell = "/bin/sh";
  std::string option = "-c";
  char* arguments[] = {shell.data(), option.data(), connection.where.data(), nullptr};
  const int result = posix_spawn(&connection.command_process, shell.c_str(), &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    connection.command_process = -1;
    return false;
  }
  connection.output = std::move(write_end);
  return true;
}

// HOST:PORT, the host in brackets where it is an IPv6 address.
bool split_host_and_port(const std::string& where, std::string& host, std::string& port) {
  const auto colon = where.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == where.size()) return false;
  host = where.substr(0, colon);
  port = where.substr(colon + 1);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return true;
}

FileDescriptor connect_to_printer(const std::string& where) {
  std::string host;
  std::string port;
  if (!split_host_and_port(where, host, port)) return FileDescriptor{};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return FileDescriptor{};
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses{found, ::freeaddrinfo};
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    FileDescriptor socket{::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol)};
    if (socket && ::connect(socket.get(), address->ai_addr, address->ai_addrlen) == 0) return socket;
  }
  return FileDescriptor{};
}

bool open_connection(PrinterConnection& connection) {
  switch (connection.kind) {
    case TargetKind::none:
      return false;
    case TargetKind::file:
      connection.output = open_file(connection.where);
      return static_cast<bool>(connection.output);
    case TargetKind::command:
      return start_command(connection);
    case TargetKind::network:
      connection.output = connect_to_printer(connection.where);
      return static_cast<bool>(connection.output);
  }
  return false;
}

bool write_to_connection(PrinterConnection& connection, std::uint8_t value) {
  while (true) {
    const ssize_t written = connection.kind == TargetKind::network
                                ? ::send(connection.output.get(), &value, 1, MSG_NOSIGNAL)
                                : ::write(connection.output.get(), &value, 1);
    if (written == 1) return true;
    if (written < 0 && errno == EINTR) continue;
    return false;
  }
}

// Closing the pipe ends the command's input; the print ends when it has.
void close_connection(PrinterConnection& connection) {
  connection.output.reset();
  if (connection.command_process > 0) {
    while (::waitpid(connection.command_process, nullptr, 0) < 0 && errno == EINTR) {
    }
    connection.command_process = -1;
  }
}

PrinterConnection describe_target(std::string_view setting) {
  PrinterConnection connection;
  if (setting.starts_with(command_prefix)) {
    connection.kind = TargetKind::command;
    setting.remove_prefix(command_prefix.size());
  } else if (setting.starts_with(network_prefix)) {
    connection.kind = TargetKind::network;
    setting.remove_prefix(network_prefix.size());
  } else if (!setting.empty()) {
    connection.kind = TargetKind::file;
  }
  connection.where = std::string{setting};
  return connection;
}

}  // namespace

PrinterTarget make_printer_target(std::string_view setting) {
  auto connection = std::make_shared<PrinterConnection>(describe_target(setting));
  return PrinterTarget{
      .open = [connection] { return open_connection(*connection); },
      .write_byte = [connection](std::uint8_t value) { return write_to_connection(*connection, value); },
      .close = [connection] { close_connection(*connection); },
  };
}

}  // namespace lasergraphy
