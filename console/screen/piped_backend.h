// Keys from a pipe or a file: nothing is drawn while the program runs; its
// last screen is written to standard output as text when it ends.
#pragma once

#include <memory>

#include "console/screen/console_backend.h"

namespace dos {

// Each poll of the keyboard costs `poll_cost_us` microseconds of waiting.
std::unique_ptr<ConsoleBackend> make_piped_backend(int poll_cost_us);
// A program run as a command: nothing is drawn, no key ever comes, the end
// writes only the notice.
std::unique_ptr<ConsoleBackend> make_command_backend();

}  // namespace dos
