#include "console/platform.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "console/dos/end_notices.h"
#include "console/dos/printer.h"
#include "console/platform/platform_state.h"
#include "console/screen/piped_backend.h"
#include "console/screen/terminal_backend.h"
#include "console/system_services.h"

namespace dos {
namespace {

const char* program_name() { return program_invocation_short_name; }

// The last screen stays, then the notice and what else the run leaves for
// the user goes to standard error.
[[noreturn]] void end_run(PlatformState& state, int code, std::string_view notice) {
  state.screen.backend->end_program(up_to_date_screen(state.screen), code, notice);
  write_end_notices(notice);
  std::_Exit(code);
}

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
  // Not zeroed first: every part has its own start, and the held text is
  // read only as far as it was written.
  auto state = std::make_unique_for_overwrite<PlatformState>();
  state->dos.settings = reading.settings;
  state->dos.settings.names_are_host_paths = kind == RunKind::command;
  start_file_system(state->dos);
  start_printer(state->dos);
  try {
    if (kind == RunKind::command) {
      state->screen.backend = make_command_backend();
    } else {
      state->screen.backend = ::isatty(STDIN_FILENO) ? make_terminal_backend(state->dos.settings.poll_cost_us)
                                                     : make_piped_backend(state->dos.settings.poll_cost_us);
    }
  } catch (const TerminalUnusable& unusable) {
    std::fprintf(stderr, "%s: %s\n", program_name(), unusable.reason.c_str());
    std::exit(unusable_terminal_exit_code);
  }
  install_platform(std::move(state));
  try {
    program();
  } catch (const InputEnded&) {
    std::string notice = std::string(program_name()) + ": the keyboard input ended while the program waited for a key";
    end_run(platform(), input_ended_exit_code, notice);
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
  end_run(state, code, notice);
}

void run_dos_program(void (*program)()) { run(program, RunKind::program); }

void run_dos_command(const std::function<void()>& command) { run(command, RunKind::command); }

}  // namespace dos
