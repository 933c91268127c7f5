#include "page_render/png_page.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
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
constexpr unsigned char up_filter = 2;
constexpr unsigned char grey = 0;
constexpr unsigned char per_metre = 1;
constexpr unsigned char paper = 0xFF;  // eight dots of it
constexpr std::size_t band_rows = 32;
// The zlib header: deflate with a 32 KB window, and its check bits.
constexpr unsigned char zlib_method = 0x78;
constexpr unsigned char zlib_check = 0x01;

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
// white paper (1) and black ink (0), a dot at least half covered (its
// cover's highest bit set) being ink.
void pack_row(const unsigned char* cover, int width, unsigned char* bits) {
  static_assert(std::endian::native == std::endian::little, "the first dot is the lowest byte of eight");
  // Moves the highest bit of byte i of eight to bit 7 - i of the top byte;
  // no two of the products meet, so nothing carries.
  constexpr std::uint64_t lowest_bits = 0x0101010101010101;
  constexpr std::uint64_t gather = 0x8040201008040201;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, cover + x, sizeof eight);
    const auto ink = static_cast<unsigned char>(((eight >> 7) & lowest_bits) * gather >> 56);
    bits[x / 8] = static_cast<unsigned char>(~ink);
  }
  if (x < width) {
    unsigned char byte = paper;  // the padding bits of the last byte
    for (int dot = 0; x + dot < width; ++dot) {
      if (cover[x + dot] >= 128) {
        byte = static_cast<unsigned char>(byte & ~(0x80 >> dot));
      }
    }
    bits[x / 8] = byte;
  }
}

// Each row as the image data has it: a filter byte, then the dots less
// those of the row above, which leaves nothing where a row repeats the one
// above (as all bare paper does) and packs a page to two thirds of the
// size.
Bytes image_rows(cairo_surface_t* cover, std::size_t row_bytes) {
  const int width = cairo_image_surface_get_width(cover);
  const auto height = static_cast<std::size_t>(cairo_image_surface_get_height(cover));
  const unsigned char* covers = cairo_image_surface_get_data(cover);
  const auto cover_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(cover));
  const std::size_t dot_bytes = row_bytes - 1;
  Bytes rows(row_bytes * height, 0);
  Bytes above(dot_bytes, 0);  // the row above the first is taken as all ink
  Bytes dots(dot_bytes);
  for (std::size_t y = 0; y < height; ++y) {
    unsigned char* row = rows.data() + row_bytes * y;
    row[0] = up_filter;
    pack_row(covers + cover_stride * y, width, dots.data());
    if (dots != above) {
      for (std::size_t byte = 0; byte < dot_bytes; ++byte) {
        row[1 + byte] = static_cast<unsigned char>(dots[byte] - above[byte]);
      }
      dots.swap(above);
    }
  }
  return rows;
}

// Raw deflate, each band coded on its own: the coding of a band refers to
// nothing before it and ends on a whole byte, so that the coded band of
// paper under paper can stand in for every other such band.
class BandCoder {
 public:
  BandCoder() { ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_RLE) == Z_OK; }
  BandCoder(const BandCoder&) = delete;
  BandCoder& operator=(const BandCoder&) = delete;
  ~BandCoder() {
    if (ready_) {
      deflateEnd(&stream_);
    }
  }

  // Z_FULL_FLUSH for a band, Z_FINISH for the end of the data.
  bool code(const unsigned char* data, std::size_t size, int flush, Bytes& coded) {
    if (!ready_) {
      return false;
    }
    stream_.next_in = const_cast<unsigned char*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    do {
      unsigned char block[16384];
      stream_.next_out = block;
      stream_.avail_out = sizeof block;
      status = deflate(&stream_, flush);
      coded.insert(coded.end(), block, block + (sizeof block - stream_.avail_out));
    } while (status == Z_OK && stream_.avail_out == 0);
    return flush == Z_FINISH ? status == Z_STREAM_END : status == Z_OK;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// A page is mostly long runs of paper: coded as runs it packs to a tenth
// or so, in a fraction of the time of zlib's searches for repeats, and a
// band of bare paper is coded only once.
bool compress(const Bytes& rows, std::size_t row_bytes, Bytes& compressed) {
  const std::size_t band_bytes = row_bytes * band_rows;
  Bytes bare_band(band_bytes, 0);
  for (std::size_t row = 0; row < band_bytes; row += row_bytes) {
    bare_band[row] = up_filter;
  }
  Bytes coded_bare_band;
  BandCoder bare_coder;
  BandCoder coder;
  if (!bare_coder.code(bare_band.data(), band_bytes, Z_FULL_FLUSH, coded_bare_band)) {
    return false;
  }
  compressed = {zlib_method, zlib_check};
  for (std::size_t band = 0; band < rows.size(); band += band_bytes) {
    const std::size_t size = std::min(band_bytes, rows.size() - band);
    if (size == band_bytes && std::memcmp(rows.data() + band, bare_band.data(), band_bytes) == 0) {
      compressed.insert(compressed.end(), coded_bare_band.begin(), coded_bare_band.end());
    } else if (!coder.code(rows.data() + band, size, Z_FULL_FLUSH, compressed)) {
      return false;
    }
  }
  if (!coder.code(nullptr, 0, Z_FINISH, compressed)) {
    return false;
  }
  append_number(compressed, static_cast<std::uint32_t>(adler32(1, rows.data(), static_cast<uInt>(rows.size()))));
  return true;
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
  const std::size_t row_bytes = 1 + (static_cast<std::size_t>(cairo_image_surface_get_width(cover)) + 7) / 8;
  Bytes compressed;
  if (!compress(image_rows(cover, row_bytes), row_bytes, compressed)) {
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
