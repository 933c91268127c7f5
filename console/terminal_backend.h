// The real terminal, drawn with ncursesw: code page 437 glyphs, DOS colours,
// only changed cells sent, raw keys decoded from the terminal's bytes.
#pragma once

#include <memory>
#include <string>

#include "console/console_backend.h"
#include "console/platform_settings.h"

namespace dos {

// The terminal cannot show the screen; `reason` says why in one line.
struct TerminalUnusable {
  std::string reason;
};

// Throws TerminalUnusable.
std::unique_ptr<ConsoleBackend> make_terminal_backend(const PlatformSettings& settings);

}  // namespace dos
