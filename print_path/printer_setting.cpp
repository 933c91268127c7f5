#include "print_path/printer_setting.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;
#include "host/environment.h"
#include "host/shared_folders.h"
#include "host/write_permission.h"
#include "print_path/helpers.h"
#include "print_path/printer_waits.h"

namespace print_path {
namespace {

constexpr std::string_view printer_variable = "DOS_LPT1";
constexpr std::string_view deadline_variable = "DOS_PRINTER_TIMEOUT_S";
constexpr double longest_deadline_seconds = 86400;

SettingError printer_error(std::string_view value, std::string_view problem) {
  return {std::string{printer_variable} + "=" + std::string{value} + ": " + std::string{problem} + "; " +
          std::string{allowed_printer_targets}};
}

// "word:" at the start, as a URL's scheme: letters first, no slash before
// the colon. A file path with a colon has a slash before it.
std::size_t scheme_length(std::string_view value) {
  if (value.empty() || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    return 0;
  }
  for (std::size_t index = 1; index < value.size(); ++index) {
    const auto character = static_cast<unsigned char>(value[index]);
    if (character == ':') {
      return index + 1;
    }
    if (!std::isalnum(character) && character != '+' && character != '-' && character != '.') {
      return 0;
    }
  }
  return 0;
}

bool is_port_number(std::string_view port) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  return error == std::errc{} && end == port.data() + port.size() && number >= 1 && number <= 65535;
}

std::variant<PrinterTarget, SettingError> parse_network(std::string_view value, std::string_view address) {
  PrinterTarget target{PrinterKind::network, std::string{value}};
  std::string_view port;
  if (address.starts_with("[")) {
    const auto closing = address.find(']');
    if (closing == std::string_view::npos || address.substr(closing + 1, 1) != ":") {
      return printer_error(value, "an IPv6 address in brackets is followed by :PORT, as in tcp:[::1]:9100");
    }
    target.host = std::string{address.substr(1, closing - 1)};
    port = address.substr(closing + 2);
  } else {
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) {
      return printer_error(value, "no :PORT after the host");
    }
    target.host = std::string{address.substr(0, colon)};
    port = address.substr(colon + 1);
    if (target.host.find(':') != std::string::npos) {
      return printer_error(value, "an IPv6 address goes in brackets, as in tcp:[::1]:9100");
    }
  }
  if (target.host.empty()) {
    return printer_error(value, "no host before :PORT");
  }
  if (!is_port_number(port)) {
    return printer_error(value, "the port is a number from 1 to 65535");
  }
  target.port = std::string{port};
  return target;
}

// "|" and more than blanks.
bool names_a_command(std::string_view piped) { return piped.find_first_not_of(" \t", 1) != std::string_view::npos; }

std::variant<PrinterTarget, SettingError> parse_pages(std::string_view value, std::string_view scheme,
                                                      std::string_view rest) {
  PrinterTarget target{PrinterKind::pages, std::string{value}};
  target.page_format = scheme == "png:" ? page_render::PageFormat::png : page_render::PageFormat::pdf;
  if (rest.empty()) {
    return printer_error(value, "no file or folder after " + std::string{scheme});
  }
  if (!rest.starts_with("|")) {
    target.path = std::string{rest};
    return target;
  }
  // Each page of a PNG job is a file of its own, which one pipe cannot carry.
  if (target.page_format == page_render::PageFormat::png) {
    return printer_error(value, "only pdf: pages are piped");
  }
  if (!names_a_command(rest)) {
    return printer_error(value, "no command after |");
  }
  target.command = std::string{rest.substr(1)};
  return target;
}

std::string folder_problem(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return "no such folder " + folder;
  }
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "cannot write in the folder " + folder;
  }
  return "";
}

// What the open for writing would answer, without opening anything.
std::string file_problem(const std::string& path, bool only_regular) {
  const host::Outcome refused = host::writing_refusal(path);
  if (!refused.refusal.empty()) {
    return refused.refusal;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return folder_problem(folder_of(path));
  }
  if (S_ISDIR(status.st_mode)) {
    return path + " is a folder";
  }
  if (only_regular && !S_ISREG(status.st_mode)) {
    return path + " is not a regular file";
  }
  if (host::is_read_only(path)) {
    return path + " is read-only";
  }
  if (!refused.ok()) {
    return "cannot write " + path + ": " + std::strerror(refused.error);
  }
  return "";
}

// The shell itself says whether it can run the command's first word: a
// program on PATH, a builtin or a function.
std::string command_problem(const std::string& command) {
  const auto start = command.find_first_not_of(" \t");
  if (start == std::string::npos) {
    return "no command";
  }
  const std::string program = command.substr(start, command.find_first_of(" \t;|&<>", start) - start);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string shell = "/bin/sh";
  std::string option = "-c";
  std::string script = "command -v -- \"$1\"";
  std::string name = "sh";
  std::string word = program;
  char* arguments[] = {shell.data(), option.data(), script.data(), name.data(), word.data(), nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, shell.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return "cannot run /bin/sh: " + std::string{std::strerror(spawned)};
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return "";
  }
  return "command not found: " + program;
}

std::string host_problem(const PrinterTarget& target, std::chrono::milliseconds time_limit) {
  return look_up_host(target.host, target.port, std::chrono::steady_clock::now() + time_limit).problem;
}

std::string pages_problem(const PrinterTarget& target) {
  if (!target.command.empty()) {
    return command_problem(target.command);
  }
  if (is_folder_target(target)) {
    return folder_problem(target.path);
  }
  const std::string problem = file_problem(target.path, true);
  if (!problem.ends_with(" is a folder")) {
    return problem;
  }
  return problem + " (with a / at its end, each job is a new file in it)";
}

std::string variable(std::string_view name) { return host::environment_variable(std::string{name}).value_or(""); }

}  // namespace

bool is_folder_target(const PrinterTarget& target) {
  return target.kind == PrinterKind::pages && target.command.empty() && target.path.ends_with('/');
}

std::variant<PrinterTarget, SettingError> parse_printer_setting(std::string_view value) {
  if (value.empty()) {
    return PrinterTarget{};
  }
  if (value.starts_with("|")) {
    if (!names_a_command(value)) {
      return printer_error(value, "no command after |");
    }
    return PrinterTarget{PrinterKind::command, std::string{value}, "", std::string{value.substr(1)}};
  }
  const std::size_t scheme = scheme_length(value);
  if (scheme == 0) {
    return PrinterTarget{PrinterKind::file, std::string{value}, std::string{value}};
  }
  const std::string_view scheme_text = value.substr(0, scheme);
  if (scheme_text == "tcp:") {
    return parse_network(value, value.substr(scheme));
  }
  if (scheme_text == "pdf:" || scheme_text == "png:") {
    return parse_pages(value, scheme_text, value.substr(scheme));
  }
  return printer_error(value, std::string("\"").append(value.substr(0, scheme)).append("\" is not a kind of printer"));
}

std::variant<std::chrono::milliseconds, SettingError> parse_write_deadline(std::string_view value) {
  if (value.empty()) {
    return default_write_deadline;
  }
  const std::string text{value};
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > longest_deadline_seconds) {
    return SettingError{std::string{deadline_variable} + "=" + text +
                        ": allowed: a number of seconds above 0, up to 86400 (10 unless set)"};
  }
  return std::chrono::milliseconds{static_cast<long long>(std::ceil(seconds * 1000))};
}

std::variant<PrinterSettings, SettingError> printer_settings_from_environment() {
  auto target = parse_printer_setting(variable(printer_variable));
  if (auto* error = std::get_if<SettingError>(&target)) {
    return *error;
  }
  auto deadline = parse_write_deadline(variable(deadline_variable));
  if (auto* error = std::get_if<SettingError>(&deadline)) {
    return *error;
  }
  return PrinterSettings{std::get<PrinterTarget>(target), std::get<std::chrono::milliseconds>(deadline)};
}

std::string printer_target_problem(const PrinterTarget& target, std::chrono::milliseconds time_limit) {
  switch (target.kind) {
    case PrinterKind::none:
      return std::string{printer_variable} + " is not set; " + std::string{allowed_printer_targets};
    case PrinterKind::file:
      return file_problem(target.path, false);
    case PrinterKind::command:
      return command_problem(target.command);
    case PrinterKind::network:
      return host_problem(target, time_limit);
    case PrinterKind::pages:
      return pages_problem(target);
  }
  return "";
}

}  // namespace print_path
