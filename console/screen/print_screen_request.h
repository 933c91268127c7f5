// The Print Screen key: the screen goes to the resident print-screen handler
// as a request carrying what a PC's handler would read, the BIOS data area
// and the text memory. Without a handler, or when it cannot take the
// request at once, nothing happens.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen/screen_image.h"

namespace dos {

std::vector<std::uint8_t> encode_print_screen_request(const ScreenImage& screen);
// Hands the screen to the handler, if one is installed and can take it at
// once: it never waits longer than about 50 ms, and a folder or listener
// that is not the user's own gets nothing.
void send_print_screen_request(const ScreenImage& screen);

}  // namespace dos
