// Real printer streams, made by the programs' own print code, rendered and
// read back: the text of printed screens and of a route copy through
// pdftotext, and the dots of graphics prints against the screen's pixels.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lasergraphy/tests/print_fixture.h"
#include "lasergraphy/text_print.h"
#include "page_render/page_renderer.h"
#include "page_render/tests/render_support.h"
#include "tests/support/temporary_directory.h"
#include "zor/tests/zor_test_support.h"

namespace page_render::testing {
namespace {

namespace fs = std::filesystem;
using lasergraphy::ScreenSnapshot;
using lasergraphy::testing::put_cell;
using lasergraphy::testing::screen_in_mode;
using lasergraphy::testing::TextMemory;

bool render(PageFormat format, const fs::path& path, const std::string& stream) {
  PageRenderer renderer(format, path);
  renderer.feed(stream);
  const bool written = renderer.finish();
  EXPECT_TRUE(written) << renderer.error();
  EXPECT_EQ(renderer.skipped_commands(), 0u);
  return written;
}

std::vector<std::string> without_trailing_blanks(std::vector<std::string> rows) {
  for (std::string& row : rows) {
    row.erase(row.find_last_not_of(' ') + 1);
  }
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

// A framed screen of box drawing, accented letters, blocks and indents.
std::vector<std::string> framed_screen_rows(int columns) {
  const std::vector<std::string> lines = {
      "Gr\x81\xe1"
      "e aus K\x94ln",
      "  Caf\x82 \x9c"
      "5 \xab \xac",
      "\xb0\xb1\xb2\xdb\xdc\xdf", "", "    indented \xc4\xc5\xc4 end"};
  std::vector<std::string> rows;
  rows.push_back(std::string("\xc9").append(columns - 2, '\xcd').append("\xbb"));
  for (int row = 1; row < 24; ++row) {
    std::string text = lines[row % lines.size()];
    text.resize(columns - 2, ' ');
    rows.push_back(std::string("\xba").append(text).append("\xba"));
  }
  rows.push_back(std::string("\xc8").append(columns - 2, '\xcd').append("\xbc"));
  return rows;
}

std::vector<std::string> as_utf8(const std::vector<std::string>& rows) {
  std::vector<std::string> text;
  for (const std::string& row : rows) {
    text.push_back(code_page_437_as_utf8(row));
  }
  return text;
}

class PrintedStreamTest : public lasergraphy::testing::PrintTest {
 protected:
  fs::path path(const std::string& name) const { return directory.host_path(name); }
  test_support::TemporaryDirectory directory;
};

struct TextScreenCase {
  std::uint8_t mode;
  int columns;
};

class PrintedTextScreenTest : public PrintedStreamTest, public ::testing::WithParamInterface<TextScreenCase> {};

TEST_P(PrintedTextScreenTest, PdfTextIsTheScreensText) {
  const auto [mode, columns] = GetParam();
  ScreenSnapshot screen = screen_in_mode(mode, static_cast<std::uint16_t>(columns));
  const std::vector<std::string> rows = framed_screen_rows(columns);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      put_cell(screen, TextMemory::color_text, 2 * (row * columns + column),
               static_cast<std::uint8_t>(rows[row][column]), 0x1E);
    }
  }
  ASSERT_TRUE(render(PageFormat::pdf, path("screen.pdf"), print(screen)));
  EXPECT_EQ(pdf_page_count(path("screen.pdf")), 1);
  EXPECT_EQ(pdf_page_lines(path("screen.pdf"), 1), as_utf8(rows));
}

INSTANTIATE_TEST_SUITE_P(Widths, PrintedTextScreenTest,
                         ::testing::Values(TextScreenCase{3, 80}, TextScreenCase{1, 40}));

// The route copy of the five-city network: Bravo to Delta over Alpha and
// Charlie, its lines as the printer puts them on paper.
TEST_F(PrintedStreamTest, ZorRouteCopyReadsAsItsLines) {
  zor::testing::ProgramFixture program;
  program.write_five_city_network();
  program.console.type("1BDYP");
  program.run_program();
  ASSERT_TRUE(render(PageFormat::pdf, path("route.pdf"), program.console.printer_bytes()));
  EXPECT_EQ(pdf_page_lines(path("route.pdf"), 1), five_city_route_copy_lines());
}

// The route report on zor's screen, printed by the screen print.
TEST_F(PrintedStreamTest, PrintedZorScreenReadsAsTheScreen) {
  zor::testing::ProgramFixture program;
  program.write_five_city_network();
  program.console.type("1BDY");
  program.run_program();
  ScreenSnapshot screen = screen_in_mode(3);
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      put_cell(screen, TextMemory::color_text, 2 * ((row - 1) * 80 + column - 1),
               program.console.character_at(column, row), program.console.attribute_at(column, row));
    }
    rows.push_back(program.console.row_text(row));
  }
  ASSERT_TRUE(render(PageFormat::pdf, path("screen.pdf"), print(screen)));
  EXPECT_EQ(pdf_page_lines(path("screen.pdf"), 1), without_trailing_blanks(rows));
}

// Pixels are set in each mode's own screen memory.
using PixelWriter = std::function<void(ScreenSnapshot&, int x, int y, int colour)>;

void write_interleaved(ScreenSnapshot& screen, int x, int y, int colour, int bits_per_pixel) {
  const int pixels_per_byte = 8 / bits_per_pixel;
  auto& byte = screen.text_memory[0x8000 + (y % 2) * 8192 + (y / 2) * 80 + x / pixels_per_byte];
  const int shift = 8 - bits_per_pixel * (x % pixels_per_byte + 1);
  byte = static_cast<std::uint8_t>(byte | (colour << shift));
}

void write_planar(ScreenSnapshot& screen, int x, int y, int colour, int bytes_per_line) {
  for (int plane = 0; plane < 4; ++plane) {
    if (colour & (1 << plane)) {
      screen.planes[plane][y * bytes_per_line + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
}

struct GraphicsCase {
  std::uint8_t mode;
  int width;
  int height;
  int step_after_row;  // units: a full line (1/48 inch) or half of one
  PixelWriter write;
};

std::ostream& operator<<(std::ostream& stream, const GraphicsCase& graphics) {
  return stream << "mode " << int{graphics.mode};
}

constexpr int full_line = 150;
constexpr int half_line = 75;
// The label's line and twelve lines of 1/48 inch lie above the first row.
constexpr int first_raster_row = 4500 + 1200 + 12 * 150;
constexpr int logical_page_left = 75;
constexpr int logical_page_right = 75 + 2400;

// The pattern shown: the top-left pixel is background, and so are most.
bool is_foreground(int x, int y) { return (x * 3 + y * 5) % 11 == 4 || (x == 1 && y == 0); }

class PrintedGraphicsTest : public PrintedStreamTest, public ::testing::WithParamInterface<GraphicsCase> {
 protected:
  std::string print_pattern() {
    const GraphicsCase& graphics = GetParam();
    ScreenSnapshot screen = screen_in_mode(graphics.mode);
    for (int y = 0; y < graphics.height; ++y) {
      for (int x = 0; x < graphics.width; ++x) {
        if (is_foreground(x, y)) {
          graphics.write(screen, x, y, 1 + (x + y) % 3);
        }
      }
    }
    return print(screen);
  }
};

// Screen column x is raster line W - 1 - x, one dot high; screen row y is
// its byte y: eight dots, of which dot 2 is always black and dots 4 to 6
// only for a foreground pixel.
TEST_P(PrintedGraphicsTest, PngShowsEachScreenPixelWhereTheStreamPutsIt) {
  const GraphicsCase& graphics = GetParam();
  ASSERT_TRUE(render(PageFormat::png, path("graphics.png"), print_pattern()));
  const GrayImage image = read_png(path("graphics.png"));
  ASSERT_EQ(image.width, 2550);
  int wrong = 0;
  for (int x = 0; x < graphics.width; ++x) {
    const int line = graphics.width - 1 - x;
    const int top = (first_raster_row + line * (24 + graphics.step_after_row)) / 24;
    for (int y = 0; y < graphics.height; ++y) {
      const int left = logical_page_left + 8 * y;
      const bool on_page = left + 8 <= logical_page_right;
      const bool expected[8] = {false,
                                false,
                                on_page,
                                false,
                                on_page && is_foreground(x, y),
                                on_page && is_foreground(x, y),
                                on_page && is_foreground(x, y),
                                false};
      for (int dot = 0; dot < 8 && left + dot < image.width; ++dot) {
        if (image.is_black(left + dot, top) != expected[dot] && ++wrong <= 5) {
          ADD_FAILURE() << "screen pixel (" << x << ", " << y << ") dot " << dot;
        }
      }
      if (y == 0) {
        EXPECT_FALSE(image.is_black(left + 2, top - 1)) << "one dot high";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_P(PrintedGraphicsTest, PdfRasterisedAgreesWithThePng) {
  const std::string stream = print_pattern();
  ASSERT_TRUE(render(PageFormat::png, path("graphics.png"), stream));
  ASSERT_TRUE(render(PageFormat::pdf, path("graphics.pdf"), stream));
  const GrayImage png = read_png(path("graphics.png"));
  const GrayImage pdf = rasterize_pdf_page(path("graphics.pdf"), 1);
  ASSERT_EQ(pdf.width, png.width);
  ASSERT_EQ(pdf.height, png.height);
  // Below the label, where only raster dots are.
  int differing = 0;
  int black = 0;
  for (int y = first_raster_row / 24; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      black += png.is_black(x, y);
      differing += png.is_black(x, y) != pdf.is_black(x, y);
    }
  }
  EXPECT_GT(black, 10000);
  EXPECT_EQ(differing, 0);
}

const PixelWriter cga4 = [](ScreenSnapshot& screen, int x, int y, int colour) {
  write_interleaved(screen, x, y, colour, 2);
};
const PixelWriter cga2 = [](ScreenSnapshot& screen, int x, int y, int) { write_interleaved(screen, x, y, 1, 1); };
const PixelWriter ega_40 = [](ScreenSnapshot& screen, int x, int y, int colour) {
  write_planar(screen, x, y, colour, 40);
};
const PixelWriter ega_80 = [](ScreenSnapshot& screen, int x, int y, int colour) {
  write_planar(screen, x, y, colour, 80);
};
// Mode 15 shows planes 0 and 2 only.
const PixelWriter ega_mono = [](ScreenSnapshot& screen, int x, int y, int) { write_planar(screen, x, y, 4, 80); };

INSTANTIATE_TEST_SUITE_P(
    Modes, PrintedGraphicsTest,
    ::testing::Values(GraphicsCase{4, 320, 200, full_line, cga4}, GraphicsCase{13, 320, 200, full_line, ega_40},
                      GraphicsCase{6, 640, 200, half_line, cga2}, GraphicsCase{14, 640, 200, half_line, ega_80},
                      GraphicsCase{15, 640, 350, half_line, ega_mono}, GraphicsCase{16, 640, 350, half_line, ega_80}));

}  // namespace
}  // namespace page_render::testing
