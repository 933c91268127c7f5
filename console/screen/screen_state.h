// The text console's part of the program-wide state: the screen, the
// window and cursor, the keyboard and the backend that shows them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/console.h"
#include "console/screen/console_backend.h"
#include "console/screen/key_decoder.h"
#include "console/screen/screen_image.h"

namespace dos {

// While the program works without looking at the keyboard, the screen is
// shown this often; a screen made within this time after a key is never
// shown half made.
inline constexpr std::chrono::milliseconds redraw_interval{100};

struct ScreenState {
  std::unique_ptr<ConsoleBackend> backend;

  ScreenImage screen = blank_screen();
  TextWindow window;
  int cursor_column = 1;  // window-relative
  int cursor_row = 1;
  std::uint8_t attribute = 0x07;
  std::uint16_t cursor_shape = 0x0607;
  int pending_scan_code = -1;       // the second half of an extended key
  std::optional<DosKey> lookahead;  // a key seen by key_pending, not yet read
  // Written at the cursor, not yet placed: the first held_length bytes.
  std::array<char, 16 * 1024> held_text;
  std::size_t held_length = 0;

  // The clock is read every so many steps of work.
  std::chrono::steady_clock::time_point redraw_due{};
  int work_calls_since_clock = 0;
};

inline constexpr int work_calls_per_clock_reading = 64;

namespace detail {
// Set when the platform is installed; read on every console call.
inline constinit ScreenState* installed_screen = nullptr;
}  // namespace detail

inline ScreenState& screen_state() { return *detail::installed_screen; }

// Reads the clock and shows the screen when it is due.
void present_if_due(ScreenState& state);

// Counts a step of work done without looking at the keyboard (a console
// write, a file read or write) and shows the screen when it is due.
inline void note_work(ScreenState& state) {
  if (++state.work_calls_since_clock >= work_calls_per_clock_reading) {
    present_if_due(state);
  }
}

// The screen as the user is to see it: the text the console still holds
// back is placed, and the window-relative cursor put in, in screen terms.
ScreenImage& up_to_date_screen(ScreenState& state);

}  // namespace dos
