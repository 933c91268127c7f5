#pragma once

// A page of black on white as a PNG of one bit a dot: white paper (1) and
// black ink (0), at 300 dots per inch.

#include <cairo.h>

#include "page_render/output_file.h"

namespace page_render {

// `cover` is an A8 image of how much ink covers each dot: a dot at least
// half covered is ink. False when the file could not be written, with
// `file.error` saying why.
bool write_ink_png(OutputFile& file, cairo_surface_t* cover);

}  // namespace page_render
