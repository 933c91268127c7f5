#include "console/system_services.h"

#include <cstdlib>

#include "console/platform_state.h"
#include "console/printer.h"

namespace dos {

std::uint16_t printer_status() { return printer_ready(platform()) ? 0x9000 : 0x0800; }

std::string environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string{} : std::string(value);
}

void exit_program(int code) {
  PlatformState& state = platform();
  for (auto& [file, flush] : state.open_file_flushers) {
    flush();
  }
  state.backend->end_program(up_to_date_screen(state), code, {});
  std::abort();  // a backend never returns from the end of the program
}

}  // namespace dos
