#include "console/platform.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "console/platform_state.h"
#include "console/printer.h"
#include "console/stream_backends.h"

namespace dos {
namespace {

std::unique_ptr<PlatformState>& installed_platform() {
  static std::unique_ptr<PlatformState> state;
  return state;
}

const char* program_name() { return program_invocation_short_name; }

bool is_inside(const std::string& host_path, const std::string& directory) {
  if (directory == "/") return true;
  return host_path == directory || host_path.starts_with(directory + "/");
}

}  // namespace

PlatformState& platform() { return *installed_platform(); }
bool platform_installed() { return installed_platform() != nullptr; }

std::unique_ptr<PlatformState> install_platform(std::unique_ptr<PlatformState> state) {
  std::swap(installed_platform(), state);
  return state;
}

void register_open_file(const void* file, std::function<void()> flush) {
  if (platform_installed()) platform().open_file_flushers[file] = std::move(flush);
}

void unregister_open_file(const void* file) {
  if (platform_installed()) platform().open_file_flushers.erase(file);
}

void start_file_system(PlatformState& state) {
  std::error_code error;
  std::string start = state.settings.start_directory.empty() ? std::filesystem::current_path(error).string()
                                                             : state.settings.start_directory;
  start = std::filesystem::weakly_canonical(start, error).string();
  std::size_t best_length = 0;
  for (auto& [letter, directory] : state.settings.drive_directories) {
    std::string root = std::filesystem::weakly_canonical(directory, error).string();
    directory = root;
    if (is_inside(start, root) && (best_length == 0 || root.size() > best_length)) {
      best_length = root.size();
      state.current_drive = letter;
    }
  }
  if (best_length > 0) {
    const std::string& root = state.settings.drive_directories[state.current_drive];
    std::vector<std::string> components;
    for (const auto& part : std::filesystem::path(start).lexically_relative(root)) {
      if (!part.empty() && part != ".") components.push_back(part.string());
    }
    state.current_directories[state.current_drive] = components;
  }
}

void write_end_notices(std::string_view notice) {
  if (!notice.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(notice.size()), notice.data());
  for (const std::string& message : take_printer_messages())
    std::fprintf(stderr, "%s: %s\n", program_name(), message.c_str());
}

void run_dos_program(void (*program)()) {
  // A file-size limit is a write error the program reports, not its end.
  std::signal(SIGXFSZ, SIG_IGN);
  SettingsReading reading = read_settings_from_environment();
  if (!reading.problems.empty()) {
    for (const std::string& problem : reading.problems)
      std::fprintf(stderr, "%s: %s\n", program_name(), problem.c_str());
    std::exit(bad_setting_exit_code);
  }
  auto state = std::make_unique<PlatformState>();
  state->settings = reading.settings;
  start_file_system(*state);
  try {
    state->backend =
        ::isatty(STDIN_FILENO) ? make_terminal_backend(state->settings) : make_piped_backend(state->settings);
  } catch (const TerminalUnusable& unusable) {
    std::fprintf(stderr, "%s: %s\n", program_name(), unusable.reason.c_str());
    std::exit(unusable_terminal_exit_code);
  }
  install_platform(std::move(state));
  try {
    program();
  } catch (const InputEnded&) {
    PlatformState& current = platform();
    place_cursor_in_image(current);
    std::string notice = std::string(program_name()) + ": the keyboard input ended while the program waited for a key";
    current.backend->end_program(current.screen, input_ended_exit_code, notice);
  }
  exit_program(0);
}

}  // namespace dos
