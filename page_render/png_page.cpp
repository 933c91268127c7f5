#include "page_render/png_page.h"

#include <pthread.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "page_render/page.h"

namespace page_render {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr double metres_per_inch = 0.0254;
constexpr unsigned char png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char no_filter = 0;
constexpr unsigned char up_filter = 2;
constexpr unsigned char grey = 0;
constexpr unsigned char per_metre = 1;
constexpr unsigned char paper = 0xFF;  // eight dots of it
constexpr std::size_t band_rows = 64;
constexpr std::size_t most_threads = 8;
// A share of fewer bands costs more in handing over than it saves.
constexpr std::size_t least_bands_a_share = 2;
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

// The page and the image data's rows: a filter byte, then the dots. The
// cover of the inked rows, one byte a dot, is one surface drawn whole, or
// the glyphs are laid band by band on a cover of the band's own.
struct Image {
  const std::function<void(cairo_t*)>* draw = nullptr;
  const std::vector<GlyphStamp>* stamps = nullptr;  // none when drawn whole
  int width = 0;
  std::size_t height = 0;
  std::size_t ink_first = 0;
  std::size_t ink_end = 0;
  std::size_t row_bytes = 0;
  CoverRows cover{};  // drawn whole
};

// The rows of a cover from `first` to before `end`, counted on the sheet.
CoverRows cover_rows(const Image& image, unsigned char* rows, int stride, std::size_t first, std::size_t end) {
  return {.rows = rows,
          .stride = stride,
          .width = image.width,
          .first_row = static_cast<int>(first) - static_cast<int>(image.ink_first),
          .end_row = static_cast<int>(end) - static_cast<int>(image.ink_first)};
}

// Row y of the sheet, of the rows `cover` has.
void pack_image_row(const Image& image, const CoverRows& cover, std::size_t y, Bytes& dots) {
  if (y < image.ink_first || y >= image.ink_end) {
    std::fill(dots.begin(), dots.end(), paper);
  } else {
    const int row = static_cast<int>(y - image.ink_first) - cover.first_row;
    pack_row(cover.rows + static_cast<std::ptrdiff_t>(row) * cover.stride, image.width, dots.data());
  }
}

// Runs of paper or of ink code in little; runs of bytes the same as the
// row above do once the row is less the row above. Text gains by the
// second, a picture of fine patterns by the first.
bool is_coded_smaller_less_above(const Bytes& dots, const Bytes& above) {
  std::size_t changed = 0;
  std::size_t mixed = 0;
  for (std::size_t byte = 0; byte < dots.size(); ++byte) {
    changed += dots[byte] != above[byte];
    mixed += dots[byte] != paper && dots[byte] != 0;
  }
  return changed <= mixed;
}

// Fills `rows` with the image data of rows [first, end) of `cover`, given
// the dots of the row above, which it leaves as the dots of the last row. The filter of
// each row is the one its content codes smaller with: none, or less the row
// above.
void filter_rows(const Image& image, const CoverRows& cover, std::size_t first, std::size_t end, Bytes& above,
                 Bytes& rows) {
  Bytes dots(image.row_bytes - 1);
  rows.resize(image.row_bytes * (end - first));
  for (std::size_t y = first; y < end; ++y) {
    unsigned char* row = rows.data() + image.row_bytes * (y - first);
    pack_image_row(image, cover, y, dots);
    if (dots == above) {
      row[0] = up_filter;
      std::fill(row + 1, row + image.row_bytes, 0);
    } else if (is_coded_smaller_less_above(dots, above)) {
      row[0] = up_filter;
      for (std::size_t byte = 0; byte < dots.size(); ++byte) {
        row[1 + byte] = static_cast<unsigned char>(dots[byte] - above[byte]);
      }
    } else {
      row[0] = no_filter;
      std::copy(dots.begin(), dots.end(), row + 1);
    }
    dots.swap(above);
  }
}

// Blocks of memory given back are kept, for the rest of the process, for
// the next that asks for as many bytes: the coders and band covers of the
// next page then find their memory mapped already, instead of each taking
// fresh pages from the system. As many are kept as were ever in use at once.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size = 0;
};

struct KeptBlocks {
  std::mutex mutex;
  std::vector<BlockHeader*> blocks;
  ~KeptBlocks() {
    for (BlockHeader* block : blocks) {
      std::free(block);
    }
  }
};

KeptBlocks& kept_blocks() {
  static KeptBlocks kept;
  return kept;
}

// Nullptr when there is no memory to spare.
void* take_block(std::size_t size) {
  KeptBlocks& kept = kept_blocks();
  {
    std::lock_guard lock(kept.mutex);
    const auto found = std::find_if(kept.blocks.begin(), kept.blocks.end(),
                                    [size](BlockHeader* block) { return block->size == size; });
    if (found != kept.blocks.end()) {
      BlockHeader* block = *found;
      *found = kept.blocks.back();
      kept.blocks.pop_back();
      return block + 1;
    }
  }
  auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (block == nullptr) {
    return nullptr;
  }
  block->size = size;
  return block + 1;
}

void give_back_block(void* memory) {
  if (memory == nullptr) {
    return;
  }
  KeptBlocks& kept = kept_blocks();
  std::lock_guard lock(kept.mutex);
  kept.blocks.push_back(static_cast<BlockHeader*>(memory) - 1);
}

struct BlockGiver {
  void operator()(unsigned char* memory) const { give_back_block(memory); }
};
using KeptBytes = std::unique_ptr<unsigned char[], BlockGiver>;

voidpf take_coder_block(voidpf, uInt items, uInt size) { return take_block(static_cast<std::size_t>(items) * size); }

void give_back_coder_block(voidpf, voidpf memory) { give_back_block(memory); }

// Raw deflate, each band coded on its own: the coding of a band refers to
// nothing before it and ends on a whole byte, so that the codings of the
// bands may be joined in any way, and the coded band of paper under paper
// can stand in for every other such band.
class BandCoder {
 public:
  BandCoder() {
    stream_.zalloc = take_coder_block;
    stream_.zfree = give_back_coder_block;
    ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_RLE) == Z_OK;
  }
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

struct BareBand {
  Bytes rows{};
  Bytes coded{};
  uLong check = 0;  // the Adler-32 of the rows
};

bool code_bare_band(std::size_t row_bytes, BareBand& bare) {
  bare.rows.assign(row_bytes * band_rows, 0);
  for (std::size_t row = 0; row < bare.rows.size(); row += row_bytes) {
    bare.rows[row] = up_filter;
  }
  bare.check = adler32(1, bare.rows.data(), static_cast<uInt>(bare.rows.size()));
  BandCoder coder;
  return coder.code(bare.rows.data(), bare.rows.size(), Z_FULL_FLUSH, bare.coded);
}

// A whole band of paper under paper: above the ink but for the first row
// (the row above it being taken as ink), or below the paper under the ink.
bool is_bare_band(const Image& image, std::size_t first, std::size_t end) {
  return end - first == band_rows && ((first >= 1 && end <= image.ink_first) || first > image.ink_end);
}

// One share of the page's bands, laid, filtered and coded on a thread of
// its own.
struct Share {
  std::size_t first_row = 0;
  std::size_t end_row = 0;
  Bytes coded{};
  uLong check = 0;  // the Adler-32 of the share's image data
  cairo_status_t drawn = CAIRO_STATUS_SUCCESS;
  bool coded_whole = false;
};

// A context on the cover whose origin is the first inked row, so that each
// glyph lies as on one surface for the whole sheet.
cairo_t* cover_context(const Image& image, cairo_surface_t* cover) {
  cairo_t* context = cairo_create(cover);
  cairo_translate(context, 0, -static_cast<double>(image.ink_first));
  return context;
}

// Draws all the inked rows of the cover, for the first share.
void draw_whole(const Image& image, Share& share) {
  cairo_surface_t* cover = cairo_image_surface_create_for_data(image.cover.rows, CAIRO_FORMAT_A8, image.width,
                                                               image.cover.end_row, image.cover.stride);
  cairo_t* context = cover_context(image, cover);
  (*image.draw)(context);
  share.drawn = cairo_status(context);
  cairo_destroy(context);
  cairo_surface_finish(cover);
  cairo_surface_destroy(cover);
}

// The glyphs laid on the rows of a band, on a cover of the band's own; the
// whole cover else.
CoverRows band_cover(const Image& image, std::size_t first, std::size_t end, unsigned char* cover) {
  if (image.stamps == nullptr) {
    return image.cover;
  }
  std::memset(cover, 0, static_cast<std::size_t>(image.width) * (end - first));
  const CoverRows rows = cover_rows(image, cover, image.width, first, end);
  add_stamps(*image.stamps, rows);
  return rows;
}

// The dots of the row above the share's first; the row above the sheet's
// first is taken as all ink. Glyphs laid side by side are laid on a row of
// the share's own, as the share above may not have laid it yet.
Bytes dots_above(const Image& image, const Share& share) {
  Bytes above(image.row_bytes - 1, 0);
  if (share.first_row == 0) {
    return above;
  }
  const std::size_t row = share.first_row - 1;
  Bytes cover(static_cast<std::size_t>(image.width));
  pack_image_row(image, band_cover(image, row, row + 1, cover.data()), row, above);
  return above;
}

// A page drawn whole once it is drawn; a page of glyphs is laid band by
// band here. A band of paper under paper, which a page's text too may
// leave, is the bare band.
void code_share(const Image& image, const BareBand& bare, Share& share) {
  if (share.drawn != CAIRO_STATUS_SUCCESS) {
    return;
  }
  BandCoder coder;
  Bytes above = dots_above(image, share);
  const std::size_t band_cover_bytes = image.stamps == nullptr ? 0 : static_cast<std::size_t>(image.width) * band_rows;
  const KeptBytes cover(static_cast<unsigned char*>(take_block(band_cover_bytes)));
  if (cover == nullptr) {
    return;
  }
  Bytes rows;
  share.check = adler32(0, nullptr, 0);
  for (std::size_t first = share.first_row; first < share.end_row; first += band_rows) {
    const std::size_t end = std::min(share.end_row, first + band_rows);
    const bool bare_by_place = is_bare_band(image, first, end);
    if (bare_by_place) {
      std::fill(above.begin(), above.end(), paper);
    } else {
      filter_rows(image, band_cover(image, first, end, cover.get()), first, end, above, rows);
    }
    if (bare_by_place || rows == bare.rows) {
      share.coded.insert(share.coded.end(), bare.coded.begin(), bare.coded.end());
      share.check = adler32_combine(share.check, bare.check, static_cast<z_off_t>(bare.rows.size()));
    } else if (coder.code(rows.data(), rows.size(), Z_FULL_FLUSH, share.coded)) {
      const uLong check = adler32(1, rows.data(), static_cast<uInt>(rows.size()));
      share.check = adler32_combine(share.check, check, static_cast<z_off_t>(rows.size()));
    } else {
      return;
    }
  }
  share.coded_whole = true;
}

// How many of the inked bands each share takes, at least a few.
std::vector<std::size_t> share_sizes(std::size_t bands) {
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most_threads);
  const std::size_t count = std::clamp<std::size_t>(bands / least_bands_a_share, 1, threads);
  std::vector<std::size_t> sizes;
  for (std::size_t index = 0; index < count; ++index) {
    sizes.push_back(bands * (index + 1) / count - bands * index / count);
  }
  return sizes;
}

// The bare paper above and below the ink goes with the first and the last
// share.
std::vector<Share> shares_of(const Image& image) {
  const std::size_t first_band = image.ink_first / band_rows;
  const std::size_t end_band = (image.ink_end + band_rows - 1) / band_rows;
  std::vector<Share> shares;
  std::size_t first = 0;
  std::size_t band = first_band;
  for (const std::size_t size : share_sizes(end_band - first_band)) {
    band += size;
    shares.push_back({.first_row = first, .end_row = std::min(image.height, band * band_rows)});
    first = shares.back().end_row;
  }
  shares.back().end_row = image.height;
  return shares;
}

// Threads made at the first page and kept for the rest of the process,
// each taking the next task given. A task is the coding of one share. They
// take no signal, which is left to the program's own threads. A child
// process forked after has none of them: it does its tasks itself, and
// leaves the parent's threads alone at its end.
class Workers {
 public:
  Workers() {
    const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most_threads) - 1;
    sigset_t every_signal;
    sigset_t taken;
    sigfillset(&every_signal);
    pthread_sigmask(SIG_BLOCK, &every_signal, &taken);
    try {
      for (std::size_t index = 0; index < count; ++index) {
        threads_.emplace_back([this] { work(); });
      }
    } catch (const std::system_error&) {  // as many as there are to spare
    }
    pthread_sigmask(SIG_SETMASK, &taken, nullptr);
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    if (!is_owner()) {
      new std::vector<std::jthread>(std::move(threads_));  // not this process's to join
      return;
    }
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
  }

  // False when there is no thread to give it to.
  bool give(std::function<void()> task) {
    if (threads_.empty() || !is_owner()) {
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) {
        return;
      }
      const std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  bool is_owner() const { return ::getpid() == owner_; }

  const pid_t owner_ = ::getpid();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // joined first, while the rest is there
};

Workers& workers() {
  static Workers made;
  return made;
}

// The shares side by side, each on a worker of its own, the last on the
// calling thread. A page drawn whole is drawn first.
void code_shares(const Image& image, const BareBand& bare, std::vector<Share>& shares) {
  if (image.stamps == nullptr) {
    draw_whole(image, shares.front());
  }
  std::latch coded(static_cast<std::ptrdiff_t>(shares.size()));
  const auto code = [&image, &bare, &coded](Share& share) {
    code_share(image, bare, share);
    coded.count_down();
  };
  for (std::size_t index = 0; index + 1 < shares.size(); ++index) {
    Share& share = shares[index];
    if (!workers().give([&code, &share] { code(share); })) {
      code(share);
    }
  }
  code(shares.back());
  coded.wait();
}

// A page is mostly long runs of paper: coded as runs it packs to a tenth
// or so, in a fraction of the time of zlib's searches for repeats; a band
// of bare paper is coded only once, and the rest in shares side by side.
bool compress(const Image& image, Bytes& compressed, cairo_status_t& drawn) {
  BareBand bare;
  if (!code_bare_band(image.row_bytes, bare)) {
    return false;
  }
  std::vector<Share> shares = shares_of(image);
  code_shares(image, bare, shares);
  compressed = {zlib_method, zlib_check};
  uLong check = adler32(0, nullptr, 0);
  for (const Share& share : shares) {
    if (!share.coded_whole) {
      drawn = share.drawn;
      return false;
    }
    compressed.insert(compressed.end(), share.coded.begin(), share.coded.end());
    const std::size_t size = image.row_bytes * (share.end_row - share.first_row);
    check = adler32_combine(check, share.check, static_cast<z_off_t>(size));
  }
  BandCoder end;
  if (!end.code(nullptr, 0, Z_FINISH, compressed)) {
    return false;
  }
  append_number(compressed, static_cast<std::uint32_t>(check));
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

bool write_ink_png(OutputFile& file, int width, int height, const InkRows& ink, const InkDrawing& drawing) {
  // The cover the page is drawn on whole, or a dot's for a context to lay
  // the glyphs by.
  const bool laid = static_cast<bool>(drawing.stamps);
  const int cover_rows = ink.end - ink.first;
  cairo_surface_t* cover = cairo_image_surface_create(CAIRO_FORMAT_A8, laid ? 1 : width, laid ? 1 : cover_rows);
  Image image{
      .draw = &drawing.draw,
      .width = width,
      .height = static_cast<std::size_t>(height),
      .ink_first = static_cast<std::size_t>(ink.first),
      .ink_end = static_cast<std::size_t>(ink.end),
      .row_bytes = 1 + (static_cast<std::size_t>(width) + 7) / 8,
      .cover = {.rows = cairo_image_surface_get_data(cover),
                .stride = cairo_image_surface_get_stride(cover),
                .width = width,
                .end_row = cover_rows},
  };
  cairo_status_t drawn = cairo_surface_status(cover);
  std::vector<GlyphStamp> stamps;
  if (drawn == CAIRO_STATUS_SUCCESS && laid) {
    cairo_t* context = cover_context(image, cover);
    stamps = drawing.stamps(context);
    drawn = cairo_status(context);
    cairo_destroy(context);
    image.stamps = &stamps;
  }
  Bytes compressed;
  const bool made = drawn == CAIRO_STATUS_SUCCESS && compress(image, compressed, drawn);
  cairo_surface_destroy(cover);
  if (!made) {
    file.error = drawn != CAIRO_STATUS_SUCCESS
                     ? "cannot draw the page " + file.target.string() + ": " + cairo_status_to_string(drawn)
                     : "cannot make the PNG page " + file.target.string();
    return false;
  }
  Bytes png(std::begin(png_signature), std::end(png_signature));
  append_chunk(png, "IHDR", header(width, height));
  append_chunk(png, "pHYs", resolution());
  append_chunk(png, "IDAT", compressed);
  append_chunk(png, "IEND", {});
  return write_output(file, png.data(), png.size());
}

}  // namespace page_render
