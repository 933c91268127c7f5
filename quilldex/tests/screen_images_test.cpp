#include "quilldex/screen_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/console.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex::EncodedScreen;
using quilldex_test::ReadSourceLines;
using quilldex_test::ScreenRows;

// Whether a cell lies inside the frame of a screen whose right side stands
// in `right_column`.
bool InsideFrame(int column, int row, int right_column) {
  return row >= 3 && row <= 24 && column >= 2 && column < right_column;
}

struct ImageCase {
  const char* name;
  const EncodedScreen* image;
  std::function<std::uint8_t(int column, int row)> attribute;
};

std::uint8_t AllPlain(int, int) { return 7; }

const ImageCase image_cases[] = {
    {"help", &quilldex::HelpImage, AllPlain},
    {"path_entry", &quilldex::PathEntryImage, AllPlain},
    {"error", &quilldex::ErrorImage, AllPlain},
    {"finished", &quilldex::FinishedImage,
     [](int column, int row) -> std::uint8_t { return InsideFrame(column, row, 80) ? 6 : 7; }},
    {"final", &quilldex::FinalImage,
     [](int column, int row) -> std::uint8_t { return InsideFrame(column, row, 80) && row != 6 ? 6 : 7; }},
};

void PrintTo(const ImageCase& image_case, std::ostream* stream) { *stream << image_case.name; }

class ScreenImageCells : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ScreenImageCells, DrawsEveryCellOfTheScreen) {
  const ImageCase& image_case = GetParam();
  dos::HeadlessConsole console;
  quilldex::ShowScreenImage(*image_case.image);
  EXPECT_EQ(ScreenRows(console), ReadSourceLines(std::string("screens/") + image_case.name + ".txt"));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(console.attribute_at(column, row), image_case.attribute(column, row))
          << "column " << column << " row " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllFiveImages, ScreenImageCells, ::testing::ValuesIn(image_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenImageFormat, HelpImageStartsWithItsHeaderAndFrameUnits) {
  const std::vector<std::uint8_t> expected = {0x53, 3,    2,    1,    25,   80,   0,    5,    41,   0,    0,    0,
                                              0x02, 0x00, 0xC9, 0x07, 0xCD, 0x07, 0x4C, 0xFF, 0xCD, 0x07, 0x04, 0x00,
                                              0xBB, 0x07, 0x20, 0x07, 0xBA, 0x07, 0x20, 0x07, 0x1E, 0xFF, 0x20, 0x07};
  std::vector<std::uint8_t> start(quilldex::HelpImage.begin(), quilldex::HelpImage.begin() + expected.size());
  EXPECT_EQ(start, expected);
}

TEST(ScreenImageDrawing, BlanksTheTopRowAndLeavesCursorAndAttribute) {
  dos::HeadlessConsole console;
  dos::set_text_attribute(0x1E);
  dos::console_write("top row text");
  dos::move_cursor(7, 9);
  quilldex::ShowScreenImage(quilldex::ErrorImage);
  EXPECT_EQ(console.row_text(1), std::string(80, ' '));
  EXPECT_EQ(console.attribute_at(1, 1), 7);
  EXPECT_EQ(dos::cursor_column(), 7);
  EXPECT_EQ(dos::cursor_row(), 9);
  EXPECT_EQ(dos::text_attribute(), 0x1E);
}

TEST(ScreenImageDrawing, ImageWithoutSignatureLeavesTheScreenUnchanged) {
  dos::HeadlessConsole console;
  dos::console_write("kept");
  std::vector<std::uint8_t> image(quilldex::FinalImage.begin(), quilldex::FinalImage.end());
  for (std::size_t byte : {0u, 1u}) {
    std::vector<std::uint8_t> damaged = image;
    damaged[byte] ^= 0x01;
    quilldex::ShowScreenImage(damaged);
    EXPECT_EQ(console.row_text(1).substr(0, 4), "kept");
    EXPECT_EQ(console.row_text(12), std::string(80, ' '));
  }
}

// An image of 3 literal cells, 80 repeated cells and filler: the run starts
// at column 4 of row 2 and ends in column 3 of row 3.
TEST(ScreenImageDrawing, RunsAndLiteralsFlowFromOneRowIntoTheNext) {
  std::vector<std::uint8_t> image = {0x53, 3, 2, 1, 25, 80, 0, 5, 41, 0, 0, 0};
  image.insert(image.end(), {3, 0x00, 'A', 7, 'B', 7, 'C', 0x00});
  image.insert(image.end(), {80, 0xFF, 'x', 0x1E});
  for (int left = 1920 - 83; left > 0; left -= 255) {
    image.insert(image.end(), {static_cast<std::uint8_t>(std::min(left, 255)), 0xFF, '.', 0xFF});
  }
  dos::HeadlessConsole console;
  quilldex::ShowScreenImage(image);
  EXPECT_EQ(console.row_text(2), "ABC" + std::string(77, 'x'));
  EXPECT_EQ(console.row_text(3), "xxx" + std::string(77, '.'));
  EXPECT_EQ(console.attribute_at(3, 2), 0x00);  // a literal may hold attribute 0
  EXPECT_EQ(console.attribute_at(2, 3), 0x1E);
  EXPECT_EQ(console.attribute_at(80, 25), 0xFF);
  EXPECT_EQ(console.row_text(25), std::string(80, '.'));
}

TEST(ScreenImageDrawing, StreamThatEndsEarlyPlacesWhatItHolds) {
  std::vector<std::uint8_t> image = {0x53, 3, 2, 1, 25, 80, 0, 5, 41, 0, 0, 0, 'O', 7, 'K', 7, 200, 0xFF};
  dos::HeadlessConsole console;
  quilldex::ShowScreenImage(image);
  EXPECT_EQ(console.row_text(2), "OK" + std::string(78, ' '));
}

}  // namespace
