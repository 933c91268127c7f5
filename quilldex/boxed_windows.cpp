#include "quilldex/boxed_windows.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"

namespace quilldex {
namespace {

struct BoxCharacters {
  std::uint8_t top_left = ' ';
  std::uint8_t horizontal = ' ';
  std::uint8_t top_right = ' ';
  std::uint8_t vertical = ' ';
  std::uint8_t bottom_left = ' ';
  std::uint8_t bottom_right = ' ';
};

constexpr BoxCharacters single_line{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr BoxCharacters double_line{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

// A cell off the screen lies outside the video memory: back in int, the
// offset of a cell above or left of the screen is negative.
int SignedOffset(int column, int row) { return static_cast<int>(dos::cell_offset(column, row)); }

bool InsideVideoMemory(int offset) { return offset >= 0 && offset + 1 < dos::video_memory_bytes; }

void PutCharacter(int column, int row, std::uint8_t character) {
  char text[1] = {static_cast<char>(character)};
  PutCells(column, row, std::string_view(text, 1), SayAttribute);
}

void DrawFrame(int left, int top, int right, int bottom, const BoxCharacters& box) {
  for (int column = left; column <= right; ++column) {
    PutCharacter(column, top, box.horizontal);
    PutCharacter(column, bottom, box.horizontal);
  }
  for (int row = top; row <= bottom; ++row) {
    PutCharacter(left, row, box.vertical);
    PutCharacter(right, row, box.vertical);
  }
  PutCharacter(left, top, box.top_left);
  PutCharacter(right, top, box.top_right);
  PutCharacter(left, bottom, box.bottom_left);
  PutCharacter(right, bottom, box.bottom_right);
}

bool OnScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= dos::screen_columns && bottom <= dos::screen_rows && left <= right &&
         top <= bottom;
}

// Clears the rectangle through the console, so that it gets the console's
// own blanks; the window is relative to the current one.
void ClearRectangle(int left, int top, int right, int bottom) {
  dos::TextWindow previous = dos::current_window();
  int absolute_left = previous.left + left - 1;
  int absolute_top = previous.top + top - 1;
  int absolute_right = previous.left + right - 1;
  int absolute_bottom = previous.top + bottom - 1;
  dos::set_text_attribute(SayAttribute);
  if (!OnScreen(absolute_left, absolute_top, absolute_right, absolute_bottom)) {
    return;
  }
  dos::set_window(absolute_left, absolute_top, absolute_right, absolute_bottom);
  dos::clear_window();
  dos::set_window(previous.left, previous.top, previous.right, previous.bottom);
}

// The part of a row of cells that lies inside the video memory, as a byte
// range; empty when none of it does.
struct ByteRange {
  int begin = 0;
  int end = 0;
};

ByteRange RowBytes(int left, int right, int row) {
  auto clamp = [](int offset) { return std::clamp(offset, 0, dos::video_memory_bytes); };
  ByteRange range{clamp(SignedOffset(left, row)), clamp(SignedOffset(right, row) + 2)};
  if (range.end < range.begin) {
    range.end = range.begin;
  }
  return range;
}

}  // namespace

std::uint8_t HorizontalCharacter(int style) {
  if (style == single_line_style) {
    return single_line.horizontal;
  }
  if (style == double_line_style) {
    return double_line.horizontal;
  }
  return ' ';
}

void PutCells(int column, int row, std::string_view text, std::uint8_t attribute) {
  auto memory = dos::video_memory();
  int offset = SignedOffset(column, row);
  for (char character : text) {
    if (InsideVideoMemory(offset)) {
      memory[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(character);
      memory[static_cast<std::size_t>(offset) + 1] = attribute;
    }
    offset += 2;
  }
}

void PaintAttribute(int column, int row, int count, std::uint8_t attribute) {
  auto memory = dos::video_memory();
  int offset = SignedOffset(column, row);
  for (int cell = 0; cell < count; ++cell, offset += 2) {
    if (InsideVideoMemory(offset)) {
      memory[static_cast<std::size_t>(offset) + 1] = attribute;
    }
  }
}

void PutTextAt(int column, int row, std::string_view text) {
  if (row < 1) {
    row = 1;
  }
  PutCells(column, row, text, SayAttribute);
  dos::move_cursor(column + static_cast<int>(text.size()) + 1, row);
}

void DrawBox(int left, int top, int right, int bottom, int style, std::string_view title) {
  int cursor_column = dos::cursor_column();
  int cursor_row = dos::cursor_row();
  ClearRectangle(left, top, right, bottom);
  if (style == single_line_style) {
    DrawFrame(left, top, right, bottom, single_line);
  }
  if (style == double_line_style) {
    DrawFrame(left, top, right, bottom, double_line);
  }
  if (!title.empty()) {
    int width = right - left;
    std::string_view shown = title.substr(0, width > 0 ? static_cast<std::size_t>(width) : 0);
    int length = static_cast<int>(shown.size());
    PutCells(left + 1 + (width - length) / 2, top, shown, SayAttribute);
  }
  dos::move_cursor(cursor_column, cursor_row);
}

void SaveRegion(int left, int top, int right, int bottom, SavedRegion& region) {
  if (left == current_window_edge || top == current_window_edge || right == current_window_edge ||
      bottom == current_window_edge) {
    dos::TextWindow window = dos::current_window();
    left = window.left;
    top = window.top;
    right = window.right;
    bottom = window.bottom;
  }
  region.left = left;
  region.top = top;
  region.right = right;
  region.bottom = bottom;
  int size = 2 * (right - left + 1) * (bottom - top + 1);
  if (size <= 0 || dos::largest_free_block() <= static_cast<std::size_t>(size)) {
    region.cells = dos::MemoryBlock{};
    region.size = 0;
    return;
  }
  region.cells = dos::allocate(static_cast<std::size_t>(size));
  if (!region.cells) {
    region.size = 0;
    return;
  }
  region.size = static_cast<std::uint16_t>(size);
  auto memory = dos::video_memory();
  int row_bytes = 2 * (right - left + 1);
  for (int row = top; row <= bottom; ++row) {
    ByteRange range = RowBytes(left, right, row);
    std::uint8_t* saved_row = region.cells.data() + (row - top) * row_bytes;
    std::memcpy(saved_row + (range.begin - SignedOffset(left, row)), memory.data() + range.begin,
                static_cast<std::size_t>(range.end - range.begin));
  }
}

void RestoreRegion(SavedRegion& region) {
  if (!region.cells) {
    return;
  }
  auto memory = dos::video_memory();
  int row_bytes = 2 * (region.right - region.left + 1);
  for (int row = region.top; row <= region.bottom; ++row) {
    ByteRange range = RowBytes(region.left, region.right, row);
    const std::uint8_t* saved_row = region.cells.data() + (row - region.top) * row_bytes;
    std::memcpy(memory.data() + range.begin, saved_row + (range.begin - SignedOffset(region.left, row)),
                static_cast<std::size_t>(range.end - range.begin));
  }
  dos::free(region.cells);
  region.cells = dos::MemoryBlock{};
  region.size = 0;
}

std::uint16_t SaveCursorShape() { return dos::cursor_shape(); }

void HideCursor() { dos::set_cursor_shape(hidden_cursor_shape); }

void RestoreCursorShape(std::uint16_t saved_shape) { dos::set_cursor_shape(saved_shape); }

}  // namespace quilldex
