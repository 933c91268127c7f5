#include "console/platform.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "console/dos/printer.h"
#include "console/platform/platform_state.h"
#include "console/screen/piped_backend.h"
#include "console/screen/terminal_backend.h"
#include "console/system_services.h"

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
  state->dos.settings = reading.settings;
  state->dos.settings.names_are_host_paths = kind == RunKind::command;
  start_file_system(state->dos);
  start_printer(state->dos);
  try {
    if (kind == RunKind::command) {
      state->screen.backend = make_command_backend();
    } else {
      state->screen.backend =
          ::isatty(STDIN_FILENO) ? make_terminal_backend(state->dos.settings) : make_piped_backend(state->dos.settings);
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
    current.screen.backend->end_program(up_to_date_screen(current.screen), input_ended_exit_code, notice);
  }
  exit_program(0);
}

}  // namespace

void exit_program(int code) { exit_program(code, {}); }

void exit_program(int code, std::string_view notice) {
  PlatformState& state = platform();
  for (auto& [file, flush] : state.dos.open_file_flushers) {
    flush();
  }
  state.screen.backend->end_program(up_to_date_screen(state.screen), code, notice);
  std::abort();  // a backend never returns from the end of the program
}

void run_dos_program(void (*program)()) { run(program, RunKind::program); }

void run_dos_command(const std::function<void()>& command) { run(command, RunKind::command); }

}  // namespace dos
