// The first parallel printer: the target the DOS_LPT1 setting names, a file
// (bytes appended), "|COMMAND" (bytes piped to a shell command) or
// "tcp:HOST:PORT" (a raw network printer socket).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/platform_state.h"

namespace dos {

class PrinterConnection {
 public:
  virtual ~PrinterConnection() = default;
  // False when the bytes could not all be delivered.
  virtual bool send(std::string_view bytes) = 0;
  // Delivers what is left; false when that failed.
  virtual bool finish() = 0;
};

// Nothing when no printer is set or the target cannot be reached.
std::unique_ptr<PrinterConnection> connect_printer(const PlatformState& state);
bool printer_ready(const PlatformState& state);

}  // namespace dos
