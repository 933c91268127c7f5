// Any bytes as the DOS_LPT1 setting: the parser names a target or gives one
// line that starts with the setting and its value; a network target has a
// host and a port of 1 to 65535.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "print_path/printer_setting.h"

namespace {

using fuzzing::require;
using print_path::PrinterKind;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const auto parsed = print_path::parse_printer_setting(value);
  if (const auto* error = std::get_if<print_path::SettingError>(&parsed)) {
    require(error->line.starts_with("DOS_LPT1=" + value + ": "), "the error names the setting and its value");
    require(error->line.ends_with(print_path::allowed_printer_targets), "the error says what is allowed");
    return 0;
  }
  const auto& target = std::get<print_path::PrinterTarget>(parsed);
  require(target.setting == value, "the target keeps the value for its messages");
  require((target.kind == PrinterKind::none) == value.empty(), "only the empty value names no printer");
  if (target.kind == PrinterKind::network) {
    require(!target.host.empty(), "a network printer has a host");
    const int port = std::stoi(target.port);
    require(port >= 1 && port <= 65535, "the port is in range");
    require(value.starts_with("tcp:"), "a network printer is named by tcp:");
  }
  if (target.kind == PrinterKind::command) {
    require(value.starts_with("|"), "a command is named by |");
  }
  if (target.kind == PrinterKind::file) {
    require(target.path == value, "a file is named by its path");
  }
  return 0;
}
