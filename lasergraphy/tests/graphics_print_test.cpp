#include "lasergraphy/graphics_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lasergraphy/tests/golden_streams.h"
#include "lasergraphy/tests/print_fixture.h"

namespace lasergraphy::testing {
namespace {

// Bytes of one raster line: 200 for the 200-row modes, 350 for the EGA's
// 350 rows.
constexpr int short_line_bytes = 200;
constexpr int long_line_bytes = 350;

// The raster lines of a print in the order printed: the bytes after each
// raster transfer announcement.
std::vector<std::string> raster_lines(const std::string& stream, int line_bytes) {
  const std::string announcement = "\x1b*b" + std::to_string(line_bytes) + "W";
  std::vector<std::string> lines;
  for (std::size_t at = stream.find(announcement); at != std::string::npos; at = stream.find(announcement, at)) {
    at += announcement.size();
    lines.push_back(stream.substr(at, line_bytes));
    at += line_bytes;
  }
  return lines;
}

// A screen whose every byte of screen memory differs from its neighbours.
ScreenSnapshot patterned_screen(std::uint8_t mode) {
  ScreenSnapshot screen = screen_in_mode(mode);
  int plane_number = 0;
  for (auto* memory :
       {&screen.text_memory, &screen.planes[0], &screen.planes[1], &screen.planes[2], &screen.planes[3]}) {
    for (std::size_t offset = 0; offset < memory->size(); ++offset) {
      (*memory)[offset] = static_cast<std::uint8_t>(offset * 37 + offset / 80 * 11 + plane_number * 53);
    }
    ++plane_number;
  }
  return screen;
}

class GraphicsGoldenTest : public PrintTest, public ::testing::WithParamInterface<int> {};

// The whole stream of each graphics mode, byte for byte.
TEST_P(GraphicsGoldenTest, PrintsThePatternedScreenAsTheGoldenStream) {
  const std::string name = "graphics_mode_" + std::to_string(GetParam()) + ".prn";
  EXPECT_EQ(print(patterned_screen(static_cast<std::uint8_t>(GetParam()))), read_golden(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicsGoldenTest, ::testing::Values(4, 5, 6, 13, 14, 15, 16));

using GraphicsPrintTest = PrintTest;

struct StreamSizeCase {
  std::uint8_t mode;
  std::size_t stream_bytes;
};

class GraphicsStreamSizeTest : public PrintTest, public ::testing::WithParamInterface<StreamSizeCase> {};

// The stream's length does not depend on what the screen shows.
TEST_P(GraphicsStreamSizeTest, StreamHasTheSameLengthWhateverTheScreenShows) {
  ScreenSnapshot blank_screen = screen_in_mode(GetParam().mode);
  EXPECT_EQ(print(blank_screen).size(), GetParam().stream_bytes);
  ScreenSnapshot busy_screen = screen_in_mode(GetParam().mode);
  std::uint32_t noise = 12345;
  for (auto* memory : {&busy_screen.text_memory, &busy_screen.planes[0], &busy_screen.planes[1], &busy_screen.planes[2],
                       &busy_screen.planes[3]}) {
    for (auto& byte : *memory) {
      noise = noise * 1103515245 + 12345;
      byte = static_cast<std::uint8_t>(noise >> 16);
    }
  }
  EXPECT_EQ(print(busy_screen).size(), GetParam().stream_bytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicsStreamSizeTest,
                         ::testing::Values(StreamSizeCase{4, 70348}, StreamSizeCase{5, 70348},
                                           StreamSizeCase{13, 70348}, StreamSizeCase{6, 140108},
                                           StreamSizeCase{14, 140108}, StreamSizeCase{15, 236108},
                                           StreamSizeCase{16, 236108}));

TEST_F(GraphicsPrintTest, OneColourScreenPrintsOnlyBackgroundBytes) {
  ScreenSnapshot screen = screen_in_mode(4);
  std::fill(screen.text_memory.begin() + 0x8000, screen.text_memory.end(), 0xAA);  // colour 2 everywhere
  const auto lines = raster_lines(print(screen), short_line_bytes);
  ASSERT_EQ(lines.size(), 320u);
  for (const auto& line : lines) {
    ASSERT_EQ(line, std::string(200, ' '));
  }
}

TEST_F(GraphicsPrintTest, TopLeftPixelOfItsOwnColourPrintsANegative) {
  ScreenSnapshot screen = screen_in_mode(6);
  screen.text_memory[0x8000] = 0x80;  // pixel (0, 0) set, every other pixel clear
  const auto lines = raster_lines(print(screen), short_line_bytes);
  ASSERT_EQ(lines.size(), 640u);
  for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
    ASSERT_EQ(lines[line], std::string(200, '.'));
  }
  EXPECT_EQ(lines.back(), " " + std::string(199, '.')) << "screen column 0 is printed last";
}

TEST_F(GraphicsPrintTest, MediumPrintStartsWithTheRightmostColumn) {
  ScreenSnapshot screen = screen_in_mode(6);
  // Pixel (639, 5): odd row, so the second bank; row pair 2, last byte of the row, lowest bit.
  screen.text_memory[0x8000 + 8192 + 2 * 80 + 79] = 0x01;
  // Pixel (1, 0): first byte, second bit from the top.
  screen.text_memory[0x8000] = 0x40;
  const auto lines = raster_lines(print(screen), short_line_bytes);
  ASSERT_EQ(lines.size(), 640u);
  std::string column_639(200, ' ');
  column_639[5] = '.';
  EXPECT_EQ(lines[0], column_639);
  std::string column_1(200, ' ');
  column_1[0] = '.';
  EXPECT_EQ(lines[638], column_1);
  EXPECT_EQ(lines[639], std::string(200, ' '));
}

TEST_F(GraphicsPrintTest, LowPrintEndsEachRasterLineWithCarriageReturnLineFeed) {
  ScreenSnapshot screen = screen_in_mode(13);
  screen.planes[1][0] = 0x01;  // pixel (7, 0) in colour 2
  const auto lines = raster_lines(print(screen), short_line_bytes);
  ASSERT_EQ(lines.size(), 320u);
  std::string column_7(200, ' ');
  column_7[0] = '.';
  EXPECT_EQ(lines[319 - 7], column_7);
}

TEST_F(GraphicsPrintTest, MaxPrintReadsAllThreeHundredFiftyRows) {
  ScreenSnapshot screen = screen_in_mode(16);
  screen.planes[3][349 * 80 + 79] = 0x01;  // pixel (639, 349)
  const auto lines = raster_lines(print(screen), long_line_bytes);
  ASSERT_EQ(lines.size(), 640u);
  std::string column_639(350, ' ');
  column_639[349] = '.';
  EXPECT_EQ(lines[0], column_639);
}

class PixelReaderTest : public PrintTest {
 protected:
  void load(ScreenSnapshot screen) {
    begin_print(program.machine, std::move(screen));
    program.video_state.page_offset = read_bios_word(program.machine, 0x4E);
  }
};

TEST_F(PixelReaderTest, Cga4ReadsTwoBitsAPixelInTwoBanks) {
  ScreenSnapshot screen = screen_in_mode(4);
  screen.text_memory[0x8000] = 0b10'01'11'00;
  screen.text_memory[0x8000 + 8192] = 0b01'00'00'00;
  screen.text_memory[0x8000 + 8192 + 80 + 1] = 0b00'11'00'00;  // pixel (5, 3)
  load(screen);
  EXPECT_EQ(read_pixel_cga4(program, 0, 0), 2);
  EXPECT_EQ(read_pixel_cga4(program, 1, 0), 1);
  EXPECT_EQ(read_pixel_cga4(program, 2, 0), 3);
  EXPECT_EQ(read_pixel_cga4(program, 3, 0), 0);
  EXPECT_EQ(read_pixel_cga4(program, 0, 1), 1);
  EXPECT_EQ(read_pixel_cga4(program, 5, 3), 3);
  EXPECT_EQ(read_pixel_cga4(program, 4, 3), 0);
}

TEST_F(PixelReaderTest, Cga4ReadsFromThePageOffset) {
  ScreenSnapshot screen = screen_in_mode(4);
  set_bios_word(screen, 0x4E, 0x100);
  screen.text_memory[0x8000 + 0x100] = 0xC0;
  load(screen);
  EXPECT_EQ(read_pixel_cga4(program, 0, 0), 3);
}

TEST_F(PixelReaderTest, Cga2ReadsOneBitAPixelInTwoBanks) {
  ScreenSnapshot screen = screen_in_mode(6);
  screen.text_memory[0x8000 + 80 + 1] = 0b0100'0000;     // pixel (9, 2)
  screen.text_memory[0x8000 + 8192 + 79] = 0b0000'0001;  // pixel (639, 1)
  load(screen);
  EXPECT_EQ(read_pixel_cga2(program, 9, 2), 1);
  EXPECT_EQ(read_pixel_cga2(program, 8, 2), 0);
  EXPECT_EQ(read_pixel_cga2(program, 9, 3), 0);
  EXPECT_EQ(read_pixel_cga2(program, 639, 1), 1);
  EXPECT_EQ(read_pixel_cga2(program, 639, 0), 0);
}

TEST_F(PixelReaderTest, Ega16GathersFourPlanesHighestFirst) {
  ScreenSnapshot screen = screen_in_mode(13);
  screen.planes[0][81] = 0x80;  // pixel (8, 2) at 40 bytes a row
  screen.planes[1][81] = 0x80;
  screen.planes[3][81] = 0x40;  // pixel (9, 2)
  load(screen);
  program.bytes_per_line = 40;
  EXPECT_EQ(read_pixel_ega16(program, 8, 2), 3);
  EXPECT_EQ(read_pixel_ega16(program, 9, 2), 8);
  EXPECT_EQ(read_pixel_ega16(program, 10, 2), 0);
  EXPECT_EQ(program.machine.graphics_registers[graphics_mode_register], 0);
  EXPECT_EQ(program.machine.graphics_registers[read_map_select_register], 0) << "left on plane 0";
}

TEST_F(PixelReaderTest, EgaMonoTakesPlanesZeroAndTwoOnly) {
  ScreenSnapshot screen = screen_in_mode(15);
  set_bios_word(screen, 0x4E, 0x10);
  screen.planes[0][0x10 + 80 + 0] = 0x01;  // pixel (7, 1)
  screen.planes[2][0x10 + 80 + 0] = 0x03;  // pixels (6, 1) and (7, 1)
  screen.planes[1][0x10 + 80 + 0] = 0xFF;  // planes 1 and 3 are not read
  screen.planes[3][0x10 + 80 + 0] = 0xFF;
  load(screen);
  program.bytes_per_line = 80;
  EXPECT_EQ(read_pixel_ega_mono(program, 7, 1), 3);
  EXPECT_EQ(read_pixel_ega_mono(program, 6, 1), 2);
  EXPECT_EQ(read_pixel_ega_mono(program, 5, 1), 0);
  EXPECT_EQ(program.machine.graphics_registers[read_map_select_register], 2) << "left on plane 2";
}

}  // namespace
}  // namespace lasergraphy::testing
