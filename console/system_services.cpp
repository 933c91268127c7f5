#include "console/system_services.h"

#include <cstdlib>

#include "console/platform_state.h"
#include "console/printer.h"
#include "host/environment.h"

namespace dos {

std::uint16_t printer_status() { return printer_ready(platform()) ? 0x9000 : 0x0800; }

std::string environment(std::string_view name) { return host::environment_variable(std::string(name)).value_or(""); }

void exit_program(int code) { exit_program(code, {}); }

void exit_program(int code, std::string_view notice) {
  PlatformState& state = platform();
  for (auto& [file, flush] : state.open_file_flushers) {
    flush();
  }
  state.backend->end_program(up_to_date_screen(state), code, notice);
  std::abort();  // a backend never returns from the end of the program
}

}  // namespace dos
