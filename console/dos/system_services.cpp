#include "console/system_services.h"

#include "console/dos/dos_state.h"
#include "console/dos/printer.h"
#include "host/environment.h"

namespace dos {

std::uint16_t printer_status() { return printer_ready(dos_state()) ? 0x9000 : 0x0800; }

std::string environment(std::string_view name) { return host::environment_variable(std::string(name)).value_or(""); }

}  // namespace dos
