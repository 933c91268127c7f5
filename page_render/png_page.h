#pragma once

// A page of black on white as a PNG of one bit a dot: white paper (1) and
// black ink (0), at 300 dots per inch.

#include <cairo.h>

#include <functional>
#include <vector>

#include "page_render/glyph_masks.h"
#include "page_render/output_file.h"

namespace page_render {

// The rows of dots from `first` to before `end` that the page's ink
// reaches, at least one row.
struct InkRows {
  int first = 0;
  int end = 1;
};

// `draw` draws the page's ink on a context whose user space is the sheet's
// dots, each mark adding to the cover of the dots it reaches. A page of
// glyphs alone may give its `stamps` on such a context instead: its bands
// are then laid and coded side by side, on threads of their own. Where an
// image is scaled, which of its rows a dot shows hangs on the row its
// drawing starts from, and the page is drawn whole.
struct InkDrawing {
  std::function<void(cairo_t*)> draw{};
  std::function<std::vector<GlyphStamp>(cairo_t*)> stamps{};
};

// A dot at least half covered is ink; the rows of the sheet's `height`
// that the ink does not reach are bare paper. False when the file could
// not be written, with `file.error` saying why.
bool write_ink_png(OutputFile& file, int width, int height, const InkRows& ink, const InkDrawing& drawing);

}  // namespace page_render
