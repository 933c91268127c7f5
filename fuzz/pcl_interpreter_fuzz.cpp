// Any bytes as a print job to the pdf: and png: printers and pcl-render: the
// PCL interpreter lays them out into pages in memory, where they are
// compared and checked instead of drawn, on a canvas of 37.5 dots an inch
// (the printer's dots 8 by 8), so that a run costs no rendering and little
// memory.
// The job is fed in pieces of 64 bytes, and once more with every piece cut
// in two where the first byte says: both give the same pages. Every glyph
// lies across its page inside it and below its top, the box around a page's dots is tight
// around them, and a job gives at least one page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "page_render/pcl_interpreter.h"

namespace {

using fuzzing::require;
using page_render::Page;
using page_render::PclInterpreter;

constexpr std::size_t piece_bytes = 64;
constexpr int canvas_dot_units = 8 * page_render::units_per_dot;

PclInterpreter coarse_interpreter() {
  PclInterpreter printer = page_render::start_interpreter();
  printer.canvas_dot_units = canvas_dot_units;
  return printer;
}

bool row_has_dot(const page_render::DotCanvas& canvas, int y) {
  const auto row = canvas.dots.begin() + static_cast<std::ptrdiff_t>(y) * canvas.width;
  return std::any_of(row + canvas.left, row + canvas.right, [](std::uint8_t dot) { return dot != 0; });
}

bool column_has_dot(const page_render::DotCanvas& canvas, int x) {
  for (int y = canvas.top; y < canvas.bottom; ++y) {
    if (canvas.dots[static_cast<std::size_t>(y) * canvas.width + x] != 0) {
      return true;
    }
  }
  return false;
}

void check_page(const Page& page) {
  require(page.width > 0 && page.height > 0, "a page has a size");
  for (const page_render::Glyph& glyph : page.glyphs) {
    require(glyph.x >= 0 && glyph.advance >= 0 && glyph.x + glyph.advance <= page.width, "a glyph lies on its page");
    // Below the page, as a raster row can move the cursor, text is clipped
    // when drawn, as a printer clips it; above it there is no place.
    require(glyph.baseline >= 0, "a glyph's line lies below the page's top");
  }
  const page_render::DotCanvas& canvas = page.canvas;
  if (!page_render::has_dots(canvas)) {
    return;
  }
  require(canvas.dots.size() == static_cast<std::size_t>(canvas.width) * canvas.height, "the canvas is its size");
  require(0 <= canvas.left && canvas.right <= canvas.width && 0 <= canvas.top && canvas.top < canvas.bottom &&
              canvas.bottom <= canvas.height,
          "the dots' box lies on the canvas");
  require(row_has_dot(canvas, canvas.top) && row_has_dot(canvas, canvas.bottom - 1) &&
              column_has_dot(canvas, canvas.left) && column_has_dot(canvas, canvas.right - 1),
          "the dots' box is tight around them");
}

bool same_page(const Page& one, const Page& other) {
  const auto same_glyph = [](const page_render::Glyph& a, const page_render::Glyph& b) {
    return a.x == b.x && a.baseline == b.baseline && a.character == b.character && a.advance == b.advance;
  };
  const page_render::DotCanvas& a = one.canvas;
  const page_render::DotCanvas& b = other.canvas;
  return one.width == other.width && one.height == other.height &&
         std::equal(one.glyphs.begin(), one.glyphs.end(), other.glyphs.begin(), other.glyphs.end(), same_glyph) &&
         page_render::has_dots(a) == page_render::has_dots(b) &&
         (!page_render::has_dots(a) ||
          (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.dots == b.dots));
}

// Pages are taken away as they come, so that a job of many pages holds few.
void compare_finished_pages(PclInterpreter& pieces, PclInterpreter& cut_pieces) {
  require(pieces.finished_pages.size() == cut_pieces.finished_pages.size(), "cut pieces eject the same pages");
  for (std::size_t page = 0; page < pieces.finished_pages.size(); ++page) {
    check_page(pieces.finished_pages[page]);
    require(same_page(pieces.finished_pages[page], cut_pieces.finished_pages[page]), "cut pieces give the same page");
  }
  pieces.finished_pages.clear();
  cut_pieces.finished_pages.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t cut = data[0] % piece_bytes;
  const std::span job(data + 1, size - 1);
  PclInterpreter pieces = coarse_interpreter();
  PclInterpreter cut_pieces = coarse_interpreter();
  for (std::size_t start = 0; start < job.size(); start += piece_bytes) {
    const auto piece = job.subspan(start, std::min(piece_bytes, job.size() - start));
    page_render::interpret(pieces, piece);
    const std::size_t first = std::min(cut, piece.size());
    page_render::interpret(cut_pieces, piece.first(first));
    page_render::interpret(cut_pieces, piece.subspan(first));
    compare_finished_pages(pieces, cut_pieces);
  }
  page_render::end_job(pieces);
  page_render::end_job(cut_pieces);
  compare_finished_pages(pieces, cut_pieces);
  require(pieces.pages_ejected >= 1, "a job gives at least one page");
  require(pieces.pages_ejected == cut_pieces.pages_ejected && pieces.skipped_commands == cut_pieces.skipped_commands,
          "cut pieces count the same pages and skipped commands");
  return 0;
}
