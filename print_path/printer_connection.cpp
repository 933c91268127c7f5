#include "print_path/printer_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

extern char** environ;
#include "host/shared_folders.h"
#include "host/write_permission.h"
#include "print_path/helpers.h"
#include "print_path/page_jobs.h"
#include "print_path/printer_waits.h"

namespace print_path {
namespace {

constexpr std::size_t block_bytes = 64 * 1024;
constexpr std::size_t largest_message_count = 32;
constexpr std::size_t largest_captured_bytes = 4096;
constexpr std::chrono::milliseconds command_end_poll{5};
// How often a FIFO without a reader is opened again.
constexpr std::chrono::milliseconds device_retry{20};
// A command whose job has failed is given this long to end and say why.
constexpr std::chrono::milliseconds failed_command_grace{200};

struct MessageLog {
  std::mutex mutex{};
  std::vector<std::string> lines{};
};

MessageLog& message_log() {
  static MessageLog log;
  return log;
}

std::string system_reason(int error) { return std::strerror(error); }

std::string seconds_text(std::chrono::milliseconds time) {
  const auto tenths = (time.count() + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text.append(".").append(std::to_string(tenths % 10));
  }
  return text;
}

std::string file_open_problem(const std::string& path, const host::Outcome& outcome) {
  if (!outcome.refusal.empty()) {
    return outcome.refusal;
  }
  if (outcome.error == ENOENT) {
    return "no such folder " + folder_of(path);
  }
  if (outcome.error == EACCES && host::is_read_only(path)) {
    return path + " is read-only";
  }
  return "cannot open " + path + ": " + system_reason(outcome.error);
}

// Screens and routes are the user's own: a new file is the user's alone. A
// FIFO without a reader yet is opened again until the deadline, never
// waited for in the open.
std::variant<FileDescriptor, std::string> open_file(const std::string& path, std::chrono::milliseconds time_limit) {
  constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  host::OpenedFile opened = host::open_for_writing(path, flags, 0600);
  while (opened.outcome.error == ENXIO && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::min(device_retry, time_limit));
    opened = host::open_for_writing(path, flags, 0600);
  }
  if (!opened.outcome.ok()) {
    return file_open_problem(path, opened.outcome);
  }
  return std::move(opened.file);
}

std::variant<FileDescriptor, std::string> connect_within(const addrinfo& address, Deadline deadline) {
  FileDescriptor socket{
      ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol)};
  if (!socket) {
    return system_reason(errno);
  }
  if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0) {
    return socket;
  }
  if (errno != EINPROGRESS) {
    return system_reason(errno);
  }
  switch (wait_for(socket.get(), POLLOUT, deadline)) {
    case WaitEnd::ready:
      break;
    case WaitEnd::timed_out:
      return std::string{"no answer in time"};
    case WaitEnd::stopped:
      return std::string{stopped_print_reason};
  }
  int error = 0;
  socklen_t error_size = sizeof error;
  ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &error_size);
  if (error != 0) {
    return system_reason(error);
  }
  return socket;
}

// The lookup and the connects together take at most the time limit.
std::variant<FileDescriptor, std::string> connect_network(const PrinterTarget& target,
                                                          std::chrono::milliseconds time_limit) {
  const Deadline deadline = std::chrono::steady_clock::now() + time_limit;
  const HostAddresses found = look_up_host(target.host, target.port, deadline);
  if (!found.addresses) {
    return found.problem;
  }
  std::string reason = "no address";
  for (const addrinfo* address = found.addresses.get(); address != nullptr; address = address->ai_next) {
    auto connected = connect_within(*address, deadline);
    if (auto* socket = std::get_if<FileDescriptor>(&connected)) {
      return std::move(*socket);
    }
    reason = std::get<std::string>(connected);
  }
  return "cannot connect to " + target.host + " port " + target.port + ": " + reason;
}

// Lines of the command's standard error, blank ones left out.
std::vector<std::string> captured_lines(int descriptor) {
  std::string text(largest_captured_bytes, '\0');
  const ssize_t count = ::pread(descriptor, text.data(), text.size(), 0);
  text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(start, end - start);
    std::replace_if(
        line.begin(), line.end(), [](char character) { return character == '\r' || character == '\t'; }, ' ');
    if (line.find_first_not_of(' ') != std::string::npos) {
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

PrinterConnection::PrinterConnection(const PrinterTarget& target, std::chrono::milliseconds write_deadline)
    : setting_(target.setting), write_deadline_(write_deadline) {
  pending_.reserve(block_bytes);
  open(target);
}

PrinterConnection::~PrinterConnection() { finish(); }

void PrinterConnection::open(const PrinterTarget& target) {
  std::variant<FileDescriptor, std::string> opened = std::string{"no printer is set"};
  switch (target.kind) {
    case PrinterKind::none:
      break;
    case PrinterKind::file:
      opened = open_file(target.path, write_deadline_);
      break;
    case PrinterKind::command:
      start_command(target.command);
      return;
    case PrinterKind::network:
      opened = connect_network(target, write_deadline_);
      output_is_socket_ = true;
      break;
    case PrinterKind::pages:
      page_jobs_ = std::make_unique<PageJobs>(target, write_deadline_);
      return;
  }
  if (auto* reason = std::get_if<std::string>(&opened)) {
    return fail(*reason);
  }
  output_ = std::move(std::get<FileDescriptor>(opened));
}

// The command runs in a process group of its own, so that a command that
// will not end can be stopped with everything it started. Its standard
// error is kept in memory, never shown over the program's screen.
void PrinterConnection::start_command(const std::string& command) {
  // A command that stops reading must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  int pipe_ends[2] = {-1, -1};
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return fail("cannot make a pipe: " + system_reason(errno));
  }
  FileDescriptor read_end{pipe_ends[0]};
  FileDescriptor write_end{pipe_ends[1]};
  command_messages_.reset(::memfd_create("printer-command-messages", MFD_CLOEXEC));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (command_messages_) {
    posix_spawn_file_actions_adddup2(&actions, command_messages_.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::string shell = "/bin/sh";
  std::string option = "-c";
  std::string script = command;
  char* arguments[] = {shell.data(), option.data(), script.data(), nullptr};
  const int spawned = ::posix_spawn(&command_process_, shell.c_str(), &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    command_process_ = -1;
    return fail("cannot run /bin/sh: " + system_reason(spawned));
  }
  ::fcntl(write_end.get(), F_SETFL, O_NONBLOCK);
  output_ = std::move(write_end);
}

void PrinterConnection::fail(const std::string& reason) {
  if (!failed_) {
    note_printer_message("printer " + setting_ + ": " + reason);
  }
  failed_ = true;
  pending_.clear();
}

bool PrinterConnection::write(std::span<const std::uint8_t> bytes) {
  if (failed_) {
    return false;
  }
  if (page_jobs_) {
    return hand_over_bytes() && page_jobs_->write(bytes);
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  return pending_.size() < block_bytes || flush();
}

// A page job takes single bytes in blocks: each hand-over takes a lock and
// reads the clock.
bool PrinterConnection::write_byte(std::uint8_t value) {
  if (!page_jobs_ || failed_) {
    return write(std::span(&value, 1));
  }
  pending_.push_back(value);
  return pending_.size() < block_bytes || hand_over_bytes();
}

bool PrinterConnection::hand_over_bytes() {
  if (pending_.empty()) {
    return true;
  }
  const bool taken = page_jobs_->write(pending_);
  pending_.clear();
  return taken;
}

// The deadline counts from the last byte the printer took, so a slow
// printer may take its time while one that takes nothing cannot hold the job.
bool PrinterConnection::flush() {
  std::size_t written = 0;
  auto deadline = std::chrono::steady_clock::now() + write_deadline_;
  while (!failed_ && written < pending_.size()) {
    const auto rest = pending_.size() - written;
    const ssize_t count = output_is_socket_ ? ::send(output_.get(), pending_.data() + written, rest, MSG_NOSIGNAL)
                                            : ::write(output_.get(), pending_.data() + written, rest);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
      deadline = std::chrono::steady_clock::now() + write_deadline_;
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      const WaitEnd end = wait_for(output_.get(), POLLOUT, deadline);
      if (end == WaitEnd::timed_out) {
        fail(std::string("took no byte for ").append(seconds_text(write_deadline_)).append(" s"));
      }
      if (end == WaitEnd::stopped) {
        fail(stopped_print_reason);
      }
    } else {
      fail(count < 0 ? "cannot write: " + system_reason(errno) : "cannot write");
    }
  }
  pending_.clear();
  return !failed_;
}

bool PrinterConnection::finish() {
  if (finished_) {
    return !failed_;
  }
  finished_ = true;
  if (page_jobs_) {
    hand_over_bytes();
    failed_ = !page_jobs_->finish();
    return !failed_;
  }
  if (!failed_) {
    flush();
  }
  if (output_ && ::close(output_.release()) != 0 && !failed_) {
    fail("cannot close: " + system_reason(errno));
  }
  end_command();
  return !failed_;
}

// Its input has ended; a command that still runs by the deadline is
// stopped. What it wrote on its standard error is kept.
void PrinterConnection::end_command() {
  if (command_process_ <= 0) {
    return;
  }
  const auto grace = failed_ ? std::min(write_deadline_, failed_command_grace) : write_deadline_;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(command_process_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline &&
         !printing_stopped()) {
    std::this_thread::sleep_for(command_end_poll);
  }
  if (ended == 0) {
    ::kill(-command_process_, SIGKILL);
    while (::waitpid(command_process_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  command_process_ = -1;
  if (command_messages_) {
    for (const std::string& line : captured_lines(command_messages_.get())) {
      note_printer_message("printer " + setting_ + ": " + line);
    }
  }
  if (ended == 0) {
    fail(printing_stopped() ? stopped_print_reason : "the command did not end in time and was stopped");
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    fail("the command ended with exit code " + std::to_string(WEXITSTATUS(status)));
  } else if (WIFSIGNALED(status)) {
    fail("the command ended by signal " + std::to_string(WTERMSIG(status)));
  }
}

std::vector<std::string> take_printer_messages() {
  MessageLog& log = message_log();
  std::lock_guard lock(log.mutex);
  return std::exchange(log.lines, {});
}

// The same line again (a user pressing Print again) is kept once.
void note_printer_message(const std::string& line) {
  MessageLog& log = message_log();
  std::lock_guard lock(log.mutex);
  if (log.lines.size() >= largest_message_count) {
    return;
  }
  if (std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end()) {
    return;
  }
  log.lines.push_back(line);
}

}  // namespace print_path
