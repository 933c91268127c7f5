// The real terminal, drawn with ncursesw: code page 437 glyphs, DOS colours,
// only changed cells sent, raw keys decoded from the terminal's bytes.
#pragma once

#include <memory>
#include <string>

#include "console/dos/platform_settings.h"
#include "console/screen/console_backend.h"

namespace dos {

// The terminal cannot show the screen; `reason` says why in one line.
struct TerminalUnusable {
  std::string reason;
};

// Throws TerminalUnusable.
std::unique_ptr<ConsoleBackend> make_terminal_backend(const PlatformSettings& settings);

}  // namespace dos
