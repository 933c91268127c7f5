#include "quilldex/screen_images.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace quilldex {
namespace {

// ---- Image format

constexpr std::size_t header_bytes = 12;
constexpr std::uint8_t signature = 0x53;  // "S"
constexpr std::uint8_t format_number = 3;
constexpr std::uint8_t run_marker = 0xFF;
constexpr std::uint8_t literal_marker = 0x00;
constexpr std::size_t largest_count = 255;
constexpr int image_columns = 80;
constexpr int image_rows = 24;  // screen rows 2 to 25
constexpr std::size_t image_cells = image_columns * image_rows;

constexpr std::uint8_t mode_control_blinking = 41;
constexpr std::uint8_t mode_control_steady = 9;

// Top row, left column, bottom row, right column, border colour, selection
// bar attribute, mode control, two unused bytes and the trailer flag.
constexpr std::array<std::uint8_t, header_bytes> full_screen_header = {
    signature, format_number, 2, 1, 25, 80, 0, 5, mode_control_blinking, 0, 0, 0};

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  constexpr bool operator==(const Cell&) const = default;
};

using ImageCells = std::array<Cell, image_cells>;

// ---- What the five screens hold

constexpr std::uint8_t frame_attribute = 7;
constexpr std::uint8_t brown_on_black = 6;

struct ImageText {
  int row = 0;     // screen row
  int column = 0;  // screen column
  std::string_view text;
};

struct ImageLayout {
  int frame_right_column = image_columns;
  std::uint8_t inside_attribute = frame_attribute;
  int plain_inside_row = 0;  // a row whose inside keeps the frame's attribute (0: none)
  std::span<const ImageText> texts;
};

constexpr Cell& CellAt(ImageCells& cells, int column, int row) {
  return cells[static_cast<std::size_t>((row - 2) * image_columns + column - 1)];
}

constexpr void DrawFrame(ImageCells& cells, int right_column) {
  for (int column = 2; column < right_column; ++column) {
    CellAt(cells, column, 2).character = 0xCD;  // double horizontal
    CellAt(cells, column, 25).character = 0xCD;
  }
  for (int row = 3; row <= 24; ++row) {
    CellAt(cells, 1, row).character = 0xBA;  // double vertical
    CellAt(cells, right_column, row).character = 0xBA;
  }
  CellAt(cells, 1, 2).character = 0xC9;
  CellAt(cells, right_column, 2).character = 0xBB;
  CellAt(cells, 1, 25).character = 0xC8;
  CellAt(cells, right_column, 25).character = 0xBC;
}

constexpr ImageCells LayOutCells(const ImageLayout& layout) {
  ImageCells cells{};
  DrawFrame(cells, layout.frame_right_column);
  for (int row = 3; row <= 24; ++row) {
    if (row == layout.plain_inside_row) {
      continue;
    }
    for (int column = 2; column < layout.frame_right_column; ++column) {
      CellAt(cells, column, row).attribute = layout.inside_attribute;
    }
  }
  for (const ImageText& placed : layout.texts) {
    for (std::size_t index = 0; index < placed.text.size(); ++index) {
      CellAt(cells, placed.column + static_cast<int>(index), placed.row).character =
          static_cast<std::uint8_t>(placed.text[index]);
    }
  }
  return cells;
}

// ---- Encoding, done at compile time
//
// Cells go into literal blocks; a cell that repeats the one before it at
// least twice over becomes a run of those repeats. A literal of one cell is
// stored as a bare unit when its attribute cannot be mistaken for a marker.

template <typename Sink>
constexpr void EmitLiteral(Sink& sink, const ImageCells& cells, std::size_t begin, std::size_t end) {
  while (begin < end) {
    std::size_t count = end - begin < largest_count ? end - begin : largest_count;
    bool bare = count == 1 && cells[begin].attribute != run_marker && cells[begin].attribute != literal_marker;
    if (!bare) {
      sink.Unit(static_cast<std::uint8_t>(count), literal_marker);
    }
    for (std::size_t index = begin; index < begin + count; ++index) {
      sink.Unit(cells[index].character, cells[index].attribute);
    }
    begin += count;
  }
}

template <typename Sink>
constexpr void EncodeCells(const ImageCells& cells, Sink& sink) {
  for (std::uint8_t byte : full_screen_header) {
    sink.Byte(byte);
  }
  std::size_t literal_begin = 0;
  std::size_t index = 0;
  while (index < image_cells) {
    std::size_t repeats = 0;
    while (index > 0 && index + repeats < image_cells && cells[index + repeats] == cells[index - 1]) {
      ++repeats;
    }
    if (repeats < 2) {
      ++index;
      continue;
    }
    EmitLiteral(sink, cells, literal_begin, index);
    const Cell repeated = cells[index - 1];
    for (std::size_t left = repeats; left > 0;) {
      std::size_t count = left < largest_count ? left : largest_count;
      sink.Unit(static_cast<std::uint8_t>(count), run_marker);
      sink.Unit(repeated.character, repeated.attribute);
      left -= count;
    }
    index += repeats;
    literal_begin = index;
  }
  EmitLiteral(sink, cells, literal_begin, image_cells);
}

struct ByteCounter {
  std::size_t count = 0;
  constexpr void Byte(std::uint8_t) { ++count; }
  constexpr void Unit(std::uint8_t, std::uint8_t) { count += 2; }
};

template <std::size_t Size>
struct ByteWriter {
  std::array<std::uint8_t, Size> bytes{};
  std::size_t count = 0;
  constexpr void Byte(std::uint8_t byte) { bytes[count++] = byte; }
  constexpr void Unit(std::uint8_t first, std::uint8_t second) {
    Byte(first);
    Byte(second);
  }
};

constexpr std::size_t EncodedSize(const ImageLayout& layout) {
  ByteCounter counter;
  EncodeCells(LayOutCells(layout), counter);
  return counter.count;
}

template <std::size_t Size>
constexpr std::array<std::uint8_t, Size> Encode(const ImageLayout& layout) {
  ByteWriter<Size> writer;
  EncodeCells(LayOutCells(layout), writer);
  return writer.bytes;
}

// ---- The five screens

constexpr ImageText help_texts[] = {
    {3, 33, "--  QUILLDEX --"},
    {4, 8, "This program converts *.DBF files to ASCII *.PRN files, suitable"},
    {5, 9, "for loading into a spreadsheet, a word processor, or for other"},
    {6, 8, "purposes.  Each field of each record of a DBF file, (except memo"},
    {7, 7, "fields), is written to disk, separated by spaces; each record ends"},
    {8, 7, "with a CR/LF combination."},
    {10, 9, "To use, invoke the program; on the first screen, enter the path"},
    {11, 9, "to the DBF file you want to convert (the default is the current"},
    {12, 10, "drive and directory).  Unless otherwise specified, the output"},
    {13, 12, "PRN file will be written to the same drive and directory."},
    {14, 6, "You will then be presented with a list of DBF files in the specified"},
    {15, 7, "path;  merely select one with the moving bar, and <enter>.  That's"},
    {16, 7, "all there is to it."},
    {20, 7, "(Note:  If you intend to write the converted file on a floppy drive,"},
    {21, 8, "insert a disk in the drive at this point)"},
    {24, 31, "HIT ESCAPE TO EXIT"},
};
constexpr ImageLayout help_layout{79, frame_attribute, 0, help_texts};

constexpr ImageText path_entry_texts[] = {
    {4, 37, "QUILLDEX"},
    {5, 30, "DBF FILE DUMP UTILITY"},
    {8, 30, "Source Path"},
    {14, 28, "Destination Path"},
};
constexpr ImageLayout path_entry_layout{image_columns, frame_attribute, 0, path_entry_texts};

constexpr ImageText error_texts[] = {
    {4, 26, "QUILLDEX ERROR MESSAGE DISPLAY"},
    {21, 32, "Hit ESCAPE to exit"},
};
constexpr ImageLayout error_layout{image_columns, frame_attribute, 0, error_texts};

constexpr ImageText finished_texts[] = {
    {6, 12, "QUILLDEX has finished reformatting the file you asked for."},
    {9, 5, "Enter ESC to exit the program, or any other key to specify another file"},
};
constexpr ImageLayout finished_layout{image_columns, brown_on_black, 0, finished_texts};

constexpr ImageText final_texts[] = {
    {12, 30, "QUILLDEX has finished."},
};
constexpr ImageLayout final_layout{image_columns, brown_on_black, 6, final_texts};

constexpr auto help_image_bytes = Encode<EncodedSize(help_layout)>(help_layout);
constexpr auto path_entry_image_bytes = Encode<EncodedSize(path_entry_layout)>(path_entry_layout);
constexpr auto error_image_bytes = Encode<EncodedSize(error_layout)>(error_layout);
constexpr auto finished_image_bytes = Encode<EncodedSize(finished_layout)>(finished_layout);
constexpr auto final_image_bytes = Encode<EncodedSize(final_layout)>(final_layout);

// ---- Drawing

class CellPlacer {
 public:
  explicit CellPlacer(std::span<std::uint8_t, dos::video_memory_bytes> memory) : memory_(memory) {}
  bool Full() const { return placed_ == image_cells; }
  void Place(std::uint8_t character, std::uint8_t attribute) {
    if (Full()) {
      return;
    }
    std::size_t offset = (image_columns + placed_) * 2;  // row 2 onwards
    memory_[offset] = character;
    memory_[offset + 1] = attribute;
    ++placed_;
  }

 private:
  std::span<std::uint8_t, dos::video_memory_bytes> memory_;
  std::size_t placed_ = 0;
};

bool CoversFullScreen(EncodedScreen image) {
  int rows = image[4] - image[2] + 1;
  int columns = image[5] - image[3] + 1;
  return rows * columns == static_cast<int>(image_cells);
}

// Decodes the cell stream; a stream that ends early leaves the rest of the
// screen as it was.
void PlaceCells(EncodedScreen image, CellPlacer& placer) {
  std::size_t position = header_bytes;
  auto unit_left = [&] { return position + 2 <= image.size(); };
  while (!placer.Full() && unit_left()) {
    std::uint8_t first = image[position];
    std::uint8_t second = image[position + 1];
    position += 2;
    if (second == run_marker) {
      if (!unit_left()) {
        return;
      }
      for (int copy = 0; copy < first; ++copy) {
        placer.Place(image[position], image[position + 1]);
      }
      position += 2;
    } else if (second == literal_marker) {
      for (int cell = 0; cell < first && unit_left(); ++cell, position += 2) {
        placer.Place(image[position], image[position + 1]);
      }
    } else {
      placer.Place(first, second);
    }
  }
}

void BlankTopRow(std::span<std::uint8_t, dos::video_memory_bytes> memory) {
  for (int column = 0; column < image_columns; ++column) {
    memory[static_cast<std::size_t>(column) * 2] = ' ';
    memory[static_cast<std::size_t>(column) * 2 + 1] = frame_attribute;
  }
}

}  // namespace

const EncodedScreen HelpImage{help_image_bytes};
const EncodedScreen PathEntryImage{path_entry_image_bytes};
const EncodedScreen ErrorImage{error_image_bytes};
const EncodedScreen FinishedImage{finished_image_bytes};
const EncodedScreen FinalImage{final_image_bytes};

void ShowScreenImage(EncodedScreen image) {
  if (image.size() < header_bytes || image[0] != signature || image[1] != format_number) {
    return;
  }
  if (!CoversFullScreen(image)) {
    return;
  }
  auto memory = dos::video_memory();
  CellPlacer placer(memory);
  PlaceCells(image, placer);
  BlankTopRow(memory);
  std::uint8_t mode_control = image[8];
  if (mode_control != mode_control_steady && mode_control != mode_control_blinking) {
    mode_control = mode_control_blinking;
  }
  dos::set_mode_control(mode_control);
}

}  // namespace quilldex
