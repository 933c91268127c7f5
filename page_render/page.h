#pragma once

// A printed page as the interpreter leaves it: glyphs at their places and
// the dots of raster graphics, in the printer's own units.

#include <cstdint>
#include <vector>

namespace page_render {

// Positions are counted in 1/7200 inch from the physical page's top-left
// corner; raster dots lie on the printer's 300 dots-per-inch grid.
inline constexpr int units_per_inch = 7200;
inline constexpr int dots_per_inch = 300;
inline constexpr int units_per_dot = units_per_inch / dots_per_inch;

struct Glyph {
  int x = 0;  // left end of the character cell, on the baseline
  int baseline = 0;
  char32_t character = U' ';
  int advance = 0;  // the cell's width, in units; the font is as wide
};

// One byte a dot, 0 white and 255 black, allocated with the first dot.
// The box around the black dots is empty (left >= right) while there are
// none.
struct DotCanvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots{};
  int left = 0;
  int top = 0;
  int right = 0;  // one past the last column with a dot
  int bottom = 0;
};

struct Page {
  int width = 0;  // in units, as the paper lies for its orientation
  int height = 0;
  bool paper_chosen_by_job = false;  // else the printer's own paper
  std::vector<Glyph> glyphs{};
  DotCanvas canvas{};
};

inline bool has_dots(const DotCanvas& canvas) { return canvas.left < canvas.right; }

}  // namespace page_render
