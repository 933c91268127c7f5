// The DOS services on a Linux host: drives mapped to host directories,
// 8.3 names, text streams and byte files with DOS result numbers, the whole
// replace of a text file, directory search, the first parallel printer, a
// conventional-memory budget, the environment and the program's exit. The programs include this header for
// all of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/dos/byte_file.h"
#include "console/dos/conventional_memory.h"
#include "console/dos/directories.h"
#include "console/dos/file_replacement.h"
#include "console/dos/result_codes.h"
#include "console/dos/text_stream.h"

namespace dos {

// The PC printer service for printer 0: the status byte in the high byte,
// the byte passed in (0) in the low byte. 0x9000 when ready.
std::uint16_t printer_status();

std::string environment(std::string_view name);
[[noreturn]] void exit_program(int code);
// The same, and `notice` goes to standard error as one line once the last
// screen is shown.
[[noreturn]] void exit_program(int code, std::string_view notice);

}  // namespace dos
