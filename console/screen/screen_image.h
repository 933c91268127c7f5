// The screen model that the console keeps and the backends show: the 80 x 25
// text-mode video memory of code page 437 cells, with the cursor and the
// blinking setting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr int video_memory_bytes = screen_columns * screen_rows * 2;

struct ScreenImage {
  std::array<std::uint8_t, video_memory_bytes> cells{};
  int cursor_column = 1;  // screen coordinates
  int cursor_row = 1;
  bool cursor_visible = true;
  bool blinking = true;
};

// Byte offset of the cell (column, row) in the video memory: the character,
// then its attribute.
constexpr std::size_t cell_offset(int column, int row) {
  return static_cast<std::size_t>((row - 1) * screen_columns + (column - 1)) * 2;
}
// A PC's screen at start: blanks in light grey on black.
ScreenImage blank_screen();
// A screen row's characters as code page 437 bytes.
std::string row_of_screen(const ScreenImage& screen, int row);
// The screen as UTF-8 rows without trailing blanks, each ending in "\n",
// trailing empty rows left out.
std::string screen_as_text(const ScreenImage& screen);
// Rows as lines, each ending in "\n", trailing empty rows left out.
std::string lines_of_rows(std::vector<std::string> rows);

}  // namespace dos
