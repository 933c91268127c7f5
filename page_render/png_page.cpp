#include "page_render/png_page.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "page_render/page.h"

namespace page_render {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr double metres_per_inch = 0.0254;
constexpr unsigned char png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char no_filter = 0;
constexpr unsigned char grey = 0;
constexpr unsigned char per_metre = 1;

void append_number(Bytes& bytes, std::uint32_t number) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<unsigned char>(number >> shift));
  }
}

// Length, type, data and the CRC of type and data.
void append_chunk(Bytes& png, const char (&type)[5], const Bytes& data) {
  append_number(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0, png.data() + type_start, static_cast<uInt>(png.size() - type_start));
  append_number(png, static_cast<std::uint32_t>(crc));
}

// The dots of a row, eight to a byte with the first in the highest bit:
// white paper (1) and black ink (0), a dot at least half covered being ink.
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

// Each row as the image data has it: a filter byte, then the dots.
Bytes image_rows(cairo_surface_t* cover) {
  const int width = cairo_image_surface_get_width(cover);
  const int height = cairo_image_surface_get_height(cover);
  const unsigned char* covers = cairo_image_surface_get_data(cover);
  const auto cover_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(cover));
  const std::size_t row_bytes = 1 + (static_cast<std::size_t>(width) + 7) / 8;
  Bytes rows(row_bytes * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    rows[row_bytes * y] = no_filter;
    pack_row(covers + cover_stride * y, width, rows.data() + row_bytes * y + 1);
  }
  return rows;
}

// A page is mostly long runs of paper: coded as runs it packs to a tenth
// or so, in a fraction of the time of zlib's searches for repeats.
bool compress(const Bytes& rows, Bytes& compressed) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
    return false;
  }
  compressed.resize(deflateBound(&stream, static_cast<uLong>(rows.size())));
  stream.next_in = const_cast<unsigned char*>(rows.data());
  stream.avail_in = static_cast<uInt>(rows.size());
  stream.next_out = compressed.data();
  stream.avail_out = static_cast<uInt>(compressed.size());
  const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  return finished;
}

Bytes header(int width, int height) {
  Bytes data;
  append_number(data, static_cast<std::uint32_t>(width));
  append_number(data, static_cast<std::uint32_t>(height));
  const unsigned char one_bit = 1;
  const unsigned char deflated = 0;
  const unsigned char adaptive_filters = 0;
  const unsigned char not_interlaced = 0;
  data.insert(data.end(), {one_bit, grey, deflated, adaptive_filters, not_interlaced});
  return data;
}

Bytes resolution() {
  const auto dots_per_metre = static_cast<std::uint32_t>(std::lround(dots_per_inch / metres_per_inch));
  Bytes data;
  append_number(data, dots_per_metre);
  append_number(data, dots_per_metre);
  data.push_back(per_metre);
  return data;
}

}  // namespace

bool write_ink_png(OutputFile& file, cairo_surface_t* cover) {
  if (cairo_surface_status(cover) != CAIRO_STATUS_SUCCESS) {
    file.error =
        "cannot draw the page " + file.target.string() + ": " + cairo_status_to_string(cairo_surface_status(cover));
    return false;
  }
  cairo_surface_flush(cover);
  Bytes compressed;
  if (!compress(image_rows(cover), compressed)) {
    file.error = "cannot make the PNG page " + file.target.string();
    return false;
  }
  Bytes png(std::begin(png_signature), std::end(png_signature));
  append_chunk(png, "IHDR", header(cairo_image_surface_get_width(cover), cairo_image_surface_get_height(cover)));
  append_chunk(png, "pHYs", resolution());
  append_chunk(png, "IDAT", compressed);
  append_chunk(png, "IEND", {});
  return write_output(file, png.data(), png.size());
}

}  // namespace page_render
