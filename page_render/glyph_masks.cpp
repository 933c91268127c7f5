#include "page_render/glyph_masks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstring>
#include <map>
#include <mutex>

namespace page_render {
namespace {

// A glyph's dots hang on its font, its options (one set for every page),
// the font's size and the turn of the user space, not on where it lies.
struct FontKey {
  cairo_font_face_t* face = nullptr;
  std::array<double, 8> transform{};  // the font matrix and the user space's, without the move
  auto operator<=>(const FontKey&) const = default;
};

// The masks of each font by glyph index, made under the lock; a mask made
// is never changed or moved.
struct MadeMasks {
  std::mutex mutex;
  std::map<FontKey, std::map<unsigned long, GlyphMask>> masks;
};

MadeMasks& made_masks() {
  static MadeMasks made;
  return made;
}

// Whole dots are rounded up from the half, as cairo rounds a glyph's origin.
int nearest_dot(double position) {
  const double below = std::floor(position);
  return static_cast<int>(position - below >= 0.5 ? below + 1 : below);
}

// The smallest box around the dots the glyph covers.
GlyphMask trimmed(const unsigned char* dots, int stride, int size, int origin) {
  int left = size;
  int top = size;
  int right = 0;
  int bottom = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (dots[y * stride + x] != 0) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  if (left >= right) {
    return {};
  }
  GlyphMask mask{.left = left - origin, .top = top - origin, .width = right - left, .height = bottom - top};
  for (int y = top; y < bottom; ++y) {
    mask.cover.insert(mask.cover.end(), dots + y * stride + left, dots + y * stride + right);
  }
  return mask;
}

// Drawn by cairo alone on a square of bare cover, its origin on the dot in
// the middle, two ems of room each way.
GlyphMask drawn_mask(cairo_t* context, const cairo_matrix_t& font_matrix, const cairo_matrix_t& user_space,
                     unsigned long index) {
  cairo_matrix_t glyph_space;
  cairo_matrix_multiply(&glyph_space, &font_matrix, &user_space);
  const double em = std::hypot(glyph_space.xx, glyph_space.yx) + std::hypot(glyph_space.xy, glyph_space.yy);
  const int origin = static_cast<int>(std::ceil(2 * em)) + 2;
  const int size = 2 * origin;
  cairo_surface_t* square = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
  cairo_t* drawing = cairo_create(square);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_get_font_options(context, options);
  cairo_set_font_options(drawing, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(drawing, cairo_get_font_face(context));
  cairo_set_font_matrix(drawing, &font_matrix);
  cairo_matrix_t placed = user_space;
  placed.x0 = origin;
  placed.y0 = origin;
  cairo_set_matrix(drawing, &placed);
  cairo_set_operator(drawing, CAIRO_OPERATOR_ADD);
  cairo_set_source_rgb(drawing, 0, 0, 0);
  const cairo_glyph_t glyph{index, 0, 0};
  cairo_show_glyphs(drawing, &glyph, 1);
  cairo_destroy(drawing);
  cairo_surface_flush(square);
  GlyphMask mask = trimmed(cairo_image_surface_get_data(square), cairo_image_surface_get_stride(square), size, origin);
  cairo_surface_destroy(square);
  return mask;
}

// Adds `from` to `to` byte by byte, each sum at most 255: eight bytes at a
// time, the top bit of each added apart from the seven below it so that no
// sum carries into the next byte.
void add_row(unsigned char* to, const std::uint8_t* from, int count) {
  constexpr std::uint64_t top_bits = 0x8080808080808080;
  int index = 0;
  for (; index + 8 <= count; index += 8) {
    std::uint64_t cover = 0;
    std::uint64_t added = 0;
    std::memcpy(&cover, to + index, sizeof cover);
    std::memcpy(&added, from + index, sizeof added);
    const std::uint64_t low_sums = (cover & ~top_bits) + (added & ~top_bits);
    const std::uint64_t sums = low_sums ^ ((cover ^ added) & top_bits);
    const std::uint64_t carried = ((cover & added) | (low_sums & (cover | added))) & top_bits;
    const std::uint64_t saturated = sums | (carried >> 7) * 0xFF;
    std::memcpy(to + index, &saturated, sizeof saturated);
  }
  for (; index < count; ++index) {
    to[index] = static_cast<unsigned char>(std::min(255, to[index] + from[index]));
  }
}

}  // namespace

void add_glyph_stamps(cairo_t* context, const cairo_glyph_t* glyphs, int count, std::vector<GlyphStamp>& stamps) {
  cairo_matrix_t font_matrix;
  cairo_matrix_t user_space;
  cairo_get_font_matrix(context, &font_matrix);
  cairo_get_matrix(context, &user_space);
  const FontKey key{
      .face = cairo_get_font_face(context),
      .transform = {font_matrix.xx, font_matrix.yx, font_matrix.xy, font_matrix.yy, user_space.xx, user_space.yx,
                    user_space.xy, user_space.yy},
  };
  MadeMasks& made = made_masks();
  std::lock_guard lock(made.mutex);
  std::map<unsigned long, GlyphMask>& masks = made.masks[key];
  for (int index = 0; index < count; ++index) {
    const cairo_glyph_t& glyph = glyphs[index];
    auto found = masks.find(glyph.index);
    if (found == masks.end()) {
      found = masks.emplace(glyph.index, drawn_mask(context, font_matrix, user_space, glyph.index)).first;
    }
    double x = glyph.x;
    double y = glyph.y;
    cairo_user_to_device(context, &x, &y);
    stamps.push_back({.mask = &found->second, .x = nearest_dot(x), .y = nearest_dot(y)});
  }
}

void add_stamps(const std::vector<GlyphStamp>& stamps, const CoverRows& cover) {
  for (const GlyphStamp& stamp : stamps) {
    const GlyphMask& mask = *stamp.mask;
    const int top = stamp.y + mask.top;
    const int left = stamp.x + mask.left;
    const int first_column = std::max(0, -left);
    const int end_column = std::min(mask.width, cover.width - left);
    const int first_row = std::max(top, cover.first_row);
    const int end_row = std::min(top + mask.height, cover.end_row);
    for (int row = first_row; row < end_row; ++row) {
      const std::uint8_t* from = mask.cover.data() + static_cast<std::size_t>(row - top) * mask.width;
      unsigned char* to = cover.rows + static_cast<std::ptrdiff_t>(row - cover.first_row) * cover.stride + left;
      add_row(to + first_column, from + first_column, end_column - first_column);
    }
  }
}

void forget_glyph_masks() {
  MadeMasks& made = made_masks();
  std::lock_guard lock(made.mutex);
  made.masks.clear();
}

}  // namespace page_render
