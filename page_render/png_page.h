#pragma once

// A page of black on white as a PNG of one bit a dot: white paper (1) and
// black ink (0), at 300 dots per inch.

#include <cairo.h>

#include "page_render/output_file.h"

namespace page_render {

// `cover` is an A8 image of how much ink covers each dot of the rows from
// `cover_top` down, a dot at least half covered being ink; the other rows
// of the page's `height` are bare paper. False when the file could not be
// written, with `file.error` saying why.
bool write_ink_png(OutputFile& file, cairo_surface_t* cover, int cover_top, int height);

}  // namespace page_render
