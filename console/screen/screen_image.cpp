#include "console/screen/screen_image.h"

#include <string_view>
#include <utility>
#include <vector>

#include "charset/code_page_437.h"

namespace dos {

ScreenImage blank_screen() {
  ScreenImage screen;
  for (std::size_t offset = 0; offset < screen.cells.size(); offset += 2) {
    screen.cells[offset] = ' ';
    screen.cells[offset + 1] = 0x07;
  }
  return screen;
}

std::string row_of_screen(const ScreenImage& screen, int row) {
  std::string bytes;
  for (int column = 1; column <= screen_columns; ++column) {
    bytes.push_back(static_cast<char>(screen.cells[cell_offset(column, row)]));
  }
  return bytes;
}

std::string screen_as_text(const ScreenImage& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen_rows; ++row) {
    std::string bytes = row_of_screen(screen, row);
    std::size_t last = bytes.find_last_not_of(std::string_view(" \0", 2));
    bytes.resize(last == std::string::npos ? 0 : last + 1);
    rows.push_back(utf8_of_code_page_437(bytes));
  }
  return lines_of_rows(std::move(rows));
}

std::string lines_of_rows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  std::string text;
  for (const std::string& row : rows) {
    text += row + "\n";
  }
  return text;
}

}  // namespace dos
