#include "console/printer.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/host_files.h"

namespace dos {
namespace {

class DescriptorPrinter : public PrinterConnection {
 public:
  explicit DescriptorPrinter(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorPrinter() override { close_descriptor(); }
  bool send(std::string_view bytes) override { return descriptor_ >= 0 && write_all(descriptor_, bytes) == 0; }
  bool finish() override { return close_descriptor(); }

 protected:
  bool close_descriptor() {
    if (descriptor_ < 0) return true;
    bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
  }

 private:
  int descriptor_ = -1;
};

// A shell command that reads the bytes on its standard input.
class CommandPrinter final : public DescriptorPrinter {
 public:
  CommandPrinter(int descriptor, pid_t child) : DescriptorPrinter(descriptor), child_(child) {}
  ~CommandPrinter() override { finish(); }
  bool finish() override {
    bool closed = close_descriptor();
    if (child_ <= 0) return closed;
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return closed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t child_ = -1;
};

std::unique_ptr<PrinterConnection> start_command(const std::string& command) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return nullptr;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return nullptr;
  }
  if (child == 0) {
    ::dup2(pipe_ends[0], STDIN_FILENO);
    int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_ends[0]);
  return std::make_unique<CommandPrinter>(pipe_ends[1], child);
}

int connect_tcp(const std::string& address) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return -1;
  std::string host = address.substr(0, colon);
  std::string port = address.substr(colon + 1);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int descriptor = -1;
  for (addrinfo* candidate = found; candidate != nullptr && descriptor < 0; candidate = candidate->ai_next) {
    descriptor = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
    if (descriptor >= 0 && ::connect(descriptor, candidate->ai_addr, candidate->ai_addrlen) != 0) {
      ::close(descriptor);
      descriptor = -1;
    }
  }
  ::freeaddrinfo(found);
  return descriptor;
}

class CapturePrinter final : public PrinterConnection {
 public:
  explicit CapturePrinter(PrinterCapture& capture) : capture_(capture) {}
  bool send(std::string_view bytes) override {
    capture_.receive(bytes);
    return true;
  }
  bool finish() override { return true; }

 private:
  PrinterCapture& capture_;
};

}  // namespace

std::unique_ptr<PrinterConnection> connect_printer(const PlatformState& state) {
  const std::string& target = state.settings.lpt1;
  if (target.empty()) {
    if (state.printer_capture == nullptr) return nullptr;
    return std::make_unique<CapturePrinter>(*state.printer_capture);
  }
  // A printer that goes away must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  if (target.starts_with("|")) return start_command(target.substr(1));
  int descriptor = target.starts_with("tcp:")
                       ? connect_tcp(target.substr(4))
                       : ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (descriptor < 0) return nullptr;
  return std::make_unique<DescriptorPrinter>(descriptor);
}

bool printer_ready(const PlatformState& state) {
  const std::string& target = state.settings.lpt1;
  if (target.empty()) return state.printer_capture != nullptr;
  if (target.starts_with("|")) return ::access("/bin/sh", X_OK) == 0;
  if (target.starts_with("tcp:")) {
    int descriptor = connect_tcp(target.substr(4));
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
  }
  int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

}  // namespace dos
