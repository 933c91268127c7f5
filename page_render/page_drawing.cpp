#include "page_render/page_drawing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "charset/code_page_437.h"

namespace page_render {
namespace {

// Glyphs that follow each other cell by cell on one line, in one size.
struct TextRun {
  std::size_t first = 0;
  std::size_t count = 0;
};

bool continues_run(const Glyph& previous, const Glyph& next) {
  return next.baseline == previous.baseline && next.advance == previous.advance &&
         next.x == previous.x + previous.advance;
}

std::vector<TextRun> text_runs(const std::vector<Glyph>& glyphs) {
  std::vector<TextRun> runs;
  for (std::size_t index = 0; index < glyphs.size(); ++index) {
    if (!runs.empty() && continues_run(glyphs[index - 1], glyphs[index])) {
      ++runs.back().count;
    } else {
      runs.push_back({index, 1});
    }
  }
  return runs;
}

// The glyphs of a run and the characters they show.
struct ShapedRun {
  std::string text{};
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};

  ShapedRun() = default;
  ShapedRun(const ShapedRun&) = delete;
  ShapedRun& operator=(const ShapedRun&) = delete;
  ~ShapedRun() {
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }
};

// The font is sized so that its characters are as wide as the cells. False
// when the font cannot shape the run.
bool shape_run(cairo_t* context, const std::vector<Glyph>& glyphs, const TextRun& run, double advance_per_em,
               ShapedRun& shaped) {
  for (std::size_t index = run.first; index < run.first + run.count; ++index) {
    dos::append_utf8(shaped.text, glyphs[index].character);
  }
  const Glyph& first = glyphs[run.first];
  cairo_set_font_size(context, first.advance / advance_per_em);
  cairo_scaled_font_t* font = cairo_get_scaled_font(context);
  if (cairo_scaled_font_text_to_glyphs(
          font, first.x, first.baseline, shaped.text.data(), static_cast<int>(shaped.text.size()), &shaped.glyphs,
          &shaped.glyph_count, &shaped.clusters, &shaped.cluster_count, &shaped.flags) != CAIRO_STATUS_SUCCESS) {
    return false;
  }
  // One glyph a character: each sits in its character's cell.
  if (static_cast<std::size_t>(shaped.glyph_count) == run.count) {
    for (int index = 0; index < shaped.glyph_count; ++index) {
      shaped.glyphs[index].x = glyphs[run.first + index].x;
      shaped.glyphs[index].y = glyphs[run.first + index].baseline;
    }
  }
  return true;
}

// Calls `use` with each run of the page's text, shaped in the context's
// font, which is left at the run's size.
template <typename Use>
void shape_text(cairo_t* context, const Page& page, cairo_font_face_t* font, Use use) {
  cairo_set_font_face(context, font);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(context, options);
  cairo_font_options_destroy(options);
  cairo_set_font_size(context, 1);
  cairo_text_extents_t extents;
  cairo_text_extents(context, "M", &extents);
  for (const TextRun& run : text_runs(page.glyphs)) {
    ShapedRun shaped;
    if (shape_run(context, page.glyphs, run, extents.x_advance, shaped)) {
      use(shaped);
    }
  }
}

void draw_text(cairo_t* context, const Page& page, cairo_font_face_t* font) {
  shape_text(context, page, font, [context](const ShapedRun& run) {
    cairo_show_text_glyphs(context, run.text.data(), static_cast<int>(run.text.size()), run.glyphs, run.glyph_count,
                           run.clusters, run.cluster_count, run.flags);
  });
}

struct DotBox {
  int left;
  int top;
  int right;
  int bottom;
};

// The box around the dots, widened so that its edges fall on whole points
// (25 dots are 6 points): a PDF rasteriser then puts each dot exactly on its
// pixel at 300 dots an inch instead of rounding the image's edges.
DotBox box_on_whole_points(const DotCanvas& canvas) {
  constexpr int dots_per_six_points = 25;
  const auto down = [](int dots) { return dots / dots_per_six_points * dots_per_six_points; };
  const auto up = [&](int dots, int limit) { return std::min(limit, down(dots + dots_per_six_points - 1)); };
  return {down(canvas.left), down(canvas.top), up(canvas.right, canvas.width), up(canvas.bottom, canvas.height)};
}

cairo_surface_t* dot_image(const DotCanvas& canvas, const DotBox& box) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_surface_flush(image);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int row = 0; row < height; ++row) {
    const std::size_t source = static_cast<std::size_t>(box.top + row) * canvas.width + box.left;
    std::memcpy(pixels + static_cast<std::size_t>(row) * stride, canvas.dots.data() + source, width);
  }
  cairo_surface_mark_dirty(image);
  return image;
}

void draw_dots(cairo_t* context, const DotCanvas& canvas) {
  if (!has_dots(canvas)) {
    return;
  }
  const DotBox box = box_on_whole_points(canvas);
  cairo_surface_t* image = dot_image(canvas, box);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_matrix_t to_image;
  cairo_matrix_init(&to_image, 1.0 / units_per_dot, 0, 0, 1.0 / units_per_dot, -box.left, -box.top);
  cairo_pattern_set_matrix(pattern, &to_image);
  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_mask(context, pattern);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(image);
}

}  // namespace

void draw_page(cairo_t* context, const Page& page, cairo_font_face_t* font) {
  cairo_save(context);
  cairo_set_source_rgb(context, 0, 0, 0);
  draw_text(context, page, font);
  draw_dots(context, page.canvas);
  cairo_restore(context);
}

std::vector<GlyphStamp> text_stamps(cairo_t* context, const Page& page, cairo_font_face_t* font) {
  std::vector<GlyphStamp> stamps;
  cairo_save(context);
  shape_text(context, page, font, [context, &stamps](const ShapedRun& run) {
    add_glyph_stamps(context, run.glyphs, run.glyph_count, stamps);
  });
  cairo_restore(context);
  return stamps;
}

}  // namespace page_render
