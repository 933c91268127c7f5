// The real terminal, described by terminfo: code page 437 glyphs, DOS colours,
// only changed cells sent, raw keys decoded from the terminal's bytes.
#pragma once

#include <memory>
#include <string>

#include "console/screen/console_backend.h"

namespace dos {

// The terminal cannot show the screen; `reason` says why in one line.
struct TerminalUnusable {
  std::string reason;
};

// Throws TerminalUnusable.
// Each poll of the keyboard costs `poll_cost_us` microseconds of waiting.
std::unique_ptr<ConsoleBackend> make_terminal_backend(int poll_cost_us);

}  // namespace dos
