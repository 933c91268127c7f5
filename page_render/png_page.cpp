#include "page_render/png_page.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "page_render/page.h"

namespace page_render {
namespace {

constexpr double metres_per_inch = 0.0254;

// The dots of a row, eight to a byte with the first in the highest bit.
void pack_row(const unsigned char* cover, int width, unsigned char* bits) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, cover + x, sizeof eight);
    if (eight == 0) {  // bare paper, as most of a page is
      bits[x / 8] = 0xFF;
      continue;
    }
    unsigned char byte = 0;
    for (int dot = 0; dot < 8; ++dot) {
      byte = static_cast<unsigned char>(byte << 1 | (cover[x + dot] < 128 ? 1 : 0));
    }
    bits[x / 8] = byte;
  }
  if (x < width) {
    unsigned char byte = 0xFF;  // the padding bits of the last byte
    for (int dot = 0; x + dot < width; ++dot) {
      if (cover[x + dot] >= 128) {
        byte = static_cast<unsigned char>(byte & ~(0x80 >> dot));
      }
    }
    bits[x / 8] = byte;
  }
}

void write_data(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!write_output(*file, data, length)) {
    png_longjmp(png, 1);
  }
}

void flush_nothing(png_structp) {}

// libpng reports its errors by a jump back here; nothing of this function
// needs a destructor, so the jump leaves nothing behind.
[[noreturn]] void jump_back(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

bool write_rows(png_structp png, png_infop info, OutputFile* file, const unsigned char* bits, std::size_t row_bytes,
                int width, int height, unsigned pixels_per_metre) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_write_fn(png, file, write_data, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, pixels_per_metre, pixels_per_metre, PNG_RESOLUTION_METER);
  // A page is mostly long runs of paper: coded as runs it packs to a tenth
  // or so, in a fraction of the time of zlib's searches for repeats.
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (const unsigned char* row = bits; row < bits + row_bytes * static_cast<std::size_t>(height); row += row_bytes) {
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write_ink_png(OutputFile& file, cairo_surface_t* cover) {
  if (cairo_surface_status(cover) != CAIRO_STATUS_SUCCESS) {
    file.error =
        "cannot draw the page " + file.target.string() + ": " + cairo_status_to_string(cairo_surface_status(cover));
    return false;
  }
  cairo_surface_flush(cover);
  const int width = cairo_image_surface_get_width(cover);
  const int height = cairo_image_surface_get_height(cover);
  const unsigned char* covers = cairo_image_surface_get_data(cover);
  const auto cover_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(cover));
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<unsigned char> bits(row_bytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    pack_row(covers + cover_stride * static_cast<std::size_t>(y), width,
             bits.data() + row_bytes * static_cast<std::size_t>(y));
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_back, ignore_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const auto pixels_per_metre = static_cast<unsigned>(std::lround(dots_per_inch / metres_per_inch));
  const bool written =
      info != nullptr && write_rows(png, info, &file, bits.data(), row_bytes, width, height, pixels_per_metre);
  png_destroy_write_struct(&png, &info);
  if (!written && file.error.empty()) {
    file.error = "cannot make the PNG page " + file.target.string();
  }
  return written;
}

}  // namespace page_render
