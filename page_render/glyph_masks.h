#pragma once

// Glyphs laid on an A8 cover without cairo's help for each one: cairo draws
// a glyph's mask once a process for its font, size and turn, at a whole dot,
// and each glyph of that kind then adds the mask at the dot nearest to its
// origin, as cairo's own compositing of glyphs does.

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace page_render {

// The cover of a glyph's dots, from `left`, `top` of its origin's dot.
struct GlyphMask {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> cover{};
};

// A mask and the dot of its glyph's origin on the cover.
struct GlyphStamp {
  const GlyphMask* mask = nullptr;
  int x = 0;
  int y = 0;
};

// Adds the stamps of the glyphs in the context's font face, options, size
// and transformation. Their masks last until forget_glyph_masks.
void add_glyph_stamps(cairo_t* context, const cairo_glyph_t* glyphs, int count, std::vector<GlyphStamp>& stamps);

// The cover's rows from `first_row` to before `end_row`, `rows` pointing at
// the first of them; each row adds what the stamps put on it to what it
// has, up to full cover.
struct CoverRows {
  unsigned char* rows = nullptr;
  int stride = 0;
  int width = 0;
  int first_row = 0;
  int end_row = 0;
};
void add_stamps(const std::vector<GlyphStamp>& stamps, const CoverRows& cover);

// Drops the masks made, for release_font_caches.
void forget_glyph_masks();

}  // namespace page_render
