// The seam between the console and what shows it: the real terminal, keys
// read from a pipe, or the headless console of the tests. Backends hold no
// screen state the console needs; they only show it and deliver keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"

namespace dos {

// What a backend shows: the video memory, the cursor and its visibility.
struct ScreenImage {
  std::array<std::uint8_t, video_memory_bytes> cells{};
  int cursor_column = 1;  // screen coordinates
  int cursor_row = 1;
  bool cursor_visible = true;
  bool blinking = true;
};

// Byte offset of the cell (column, row) in the video memory.
constexpr std::size_t cell_offset(int column, int row) {
  return static_cast<std::size_t>((row - 1) * screen_columns + (column - 1)) * 2;
}
// A screen row's characters as code page 437 bytes.
std::string row_of_screen(const ScreenImage& screen, int row);
// The screen as UTF-8 rows without trailing blanks, each ending in "\n",
// trailing empty rows left out.
std::string screen_as_text(const ScreenImage& screen);

// Thrown when the keyboard input has ended while the program waits for a key.
struct InputEnded {};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Brings the display up to date; called before every wait for a key.
  virtual void present(const ScreenImage& screen) = 0;
  // Shows the screen now, while the program works without looking at the
  // keyboard; called at most every tenth of a second of such work.
  virtual void present_during_work(const ScreenImage& screen) = 0;
  // One keyboard poll: a key if one has arrived. Costs the poll time.
  virtual std::optional<DosKey> poll_key() = 0;
  // Waits for the next key; throws InputEnded when none can come.
  virtual DosKey wait_key() = 0;
  virtual void sound_bell() = 0;
  virtual void request_print_screen(const ScreenImage& screen) = 0;
  // Ends the program with its exit code; the last screen stays visible and
  // a non-empty notice goes to standard error.
  [[noreturn]] virtual void end_program(const ScreenImage& screen, int exit_code, std::string_view notice) = 0;
};

}  // namespace dos
