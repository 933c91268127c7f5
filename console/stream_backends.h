// The two backends of a real program run: the terminal, and keys read from
// a pipe or file with nothing drawn until the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "console/platform_settings.h"

namespace dos {

// The terminal cannot show the screen; `reason` says why in one line.
struct TerminalUnusable {
  std::string reason;
};

// Throws TerminalUnusable.
std::unique_ptr<ConsoleBackend> make_terminal_backend(const PlatformSettings& settings);
std::unique_ptr<ConsoleBackend> make_piped_backend(const PlatformSettings& settings);

// Once the program's screen is done with: the notice, then what the printer
// left for the user, one line each on standard error.
void write_end_notices(std::string_view notice);

// The request that carries the screen to the print-screen handler.
std::vector<std::uint8_t> encode_print_screen_request(const ScreenImage& screen);
// Hands the screen to the user's resident print-screen handler, if one is
// installed and can take it at once: it never waits longer than about 50 ms,
// and a folder or listener that is not the user's own gets nothing.
void send_print_screen_request(const ScreenImage& screen);

}  // namespace dos
