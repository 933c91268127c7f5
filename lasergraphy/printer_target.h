#pragma once

#include <string_view>

#include "platform.h"

namespace lasergraphy {

// The printer that a DOS_LPT1 setting names:
//   a file path           bytes appended to the file (a printer device too)
//   |COMMAND              bytes piped to /bin/sh -c COMMAND
//   tcp:HOST:PORT         a raw network printer socket, as printers serve on 9100
// An empty setting names no printer: it cannot be opened.
PrinterTarget make_printer_target(std::string_view setting);

}  // namespace lasergraphy
