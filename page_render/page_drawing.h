#pragma once

// Draws a page's ink on a cairo context whose user space is the page's units
// (1/7200 inch); the paper itself is left as it is.

#include <cairo.h>

#include <vector>

#include "page_render/glyph_masks.h"
#include "page_render/page.h"

namespace page_render {

// The text is drawn as real text, each character in its own cell; the
// raster dots as one image, without smoothing.
void draw_page(cairo_t* context, const Page& page, cairo_font_face_t* font);
// The page's glyphs as draw_page draws them on the context, for a cover
// that has the context's dots.
std::vector<GlyphStamp> text_stamps(cairo_t* context, const Page& page, cairo_font_face_t* font);

}  // namespace page_render
