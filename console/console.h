// The text console and keyboard: an 80 x 25 screen of code page 437 cells
// with a text window, a cursor and a current attribute, and a keyboard that
// delivers DOS key codes. The cells are also the text-mode video memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/screen/scan_codes.h"
#include "console/screen/screen_image.h"

namespace dos {

inline constexpr int escape_key = 27;

// Inclusive screen coordinates, counted from 1.
struct TextWindow {
  int left = 1;
  int top = 1;
  int right = screen_columns;
  int bottom = screen_rows;
};

// Window, cursor and attribute. The cursor is window-relative.
void set_window(int left, int top, int right, int bottom);
TextWindow current_window();
void clear_window();
void clear_to_end_of_line();
void move_cursor(int column, int row);
int cursor_column();
int cursor_row();
void insert_line();
void set_text_colour(int colour);      // 0 to 15
void set_text_background(int colour);  // 0 to 7
std::uint8_t text_attribute();
void set_text_attribute(std::uint8_t attribute);

// Writes at the cursor with the console's control characters: BEL sounds,
// BS steps left (not past the window's edge), LF goes down a row, CR to the
// window's left column; text wraps at the right edge and scrolls the window.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_write(std::string_view text);

// Keyboard. A key with a character yields its code page 437 code; any other
// key yields 0 and, on the next call, its scan code.
int read_key();
namespace detail {
// The polls that an earlier rest of the keyboard has paid for: a counted
// wait makes hundreds of thousands of calls, and each of these is answered
// "no key" in a few instructions where it is made.
inline constinit long long paid_polls = 0;
bool poll_keyboard();
}  // namespace detail

// One keyboard poll; each call costs the platform's poll time.
inline bool key_pending() {
  if (detail::paid_polls > 0) {
    --detail::paid_polls;
    return false;
  }
  return detail::poll_keyboard();
}
// A line typed with echo and Backspace editing; Enter ends it and is not
// stored. Nothing at the end of input (Ctrl-Z typed as the line).
std::optional<std::string> read_console_line();

// The text-mode video memory: cell (column, row) lies at byte offset
// (row - 1) * 160 + (column - 1) * 2, character first, attribute second.
// Writing here changes the screen without moving the cursor. Use the span
// at once: text written to the console after this call may be placed on the
// screen only at the next console call.
std::span<std::uint8_t, video_memory_bytes> video_memory();

// Video services: mode 3 (80 x 25 colour text) on this platform.
int video_mode();
// The cursor shape as start and end scan lines (high and low byte);
// 0x0607 at start; a start line with bit 5 set (0x2020) hides the cursor.
std::uint16_t cursor_shape();
void set_cursor_shape(std::uint16_t shape);
// The display mode control value: 41 is 80 x 25 text with blinking, 9 the
// same without; with blinking off attribute bit 7 gives a bright background.
void set_mode_control(int value);

// Sounds the speaker, as BEL written to the console does.
void sound_bell();

}  // namespace dos
