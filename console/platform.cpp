#include "console/platform.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/piped_backend.h"
#include "console/platform_state.h"
#include "console/printer.h"
#include "console/system_services.h"
#include "console/terminal_backend.h"

namespace dos {
namespace {

const char* program_name() { return program_invocation_short_name; }

enum class RunKind { program, command };

[[noreturn]] void run(const std::function<void()>& program, RunKind kind) {
  // A file-size limit is a write error the program reports, not its end.
  std::signal(SIGXFSZ, SIG_IGN);
  SettingsReading reading = read_settings_from_environment();
  if (!reading.problems.empty()) {
    for (const std::string& problem : reading.problems) {
      std::fprintf(stderr, "%s: %s\n", program_name(), problem.c_str());
    }
    std::exit(bad_setting_exit_code);
  }
  auto state = std::make_unique<PlatformState>();
  state->settings = reading.settings;
  state->settings.names_are_host_paths = kind == RunKind::command;
  start_file_system(*state);
  start_printer(*state);
  try {
    if (kind == RunKind::command) {
      state->backend = make_command_backend();
    } else {
      state->backend =
          ::isatty(STDIN_FILENO) ? make_terminal_backend(state->settings) : make_piped_backend(state->settings);
    }
  } catch (const TerminalUnusable& unusable) {
    std::fprintf(stderr, "%s: %s\n", program_name(), unusable.reason.c_str());
    std::exit(unusable_terminal_exit_code);
  }
  install_platform(std::move(state));
  try {
    program();
  } catch (const InputEnded&) {
    PlatformState& current = platform();
    std::string notice = std::string(program_name()) + ": the keyboard input ended while the program waited for a key";
    current.backend->end_program(up_to_date_screen(current), input_ended_exit_code, notice);
  }
  exit_program(0);
}

}  // namespace

void run_dos_program(void (*program)()) { run(program, RunKind::program); }

void run_dos_command(const std::function<void()>& command) { run(command, RunKind::command); }

}  // namespace dos
