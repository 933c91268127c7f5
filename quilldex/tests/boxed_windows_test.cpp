#include "quilldex/boxed_windows.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::Columns;
using quilldex_test::ScreenRows;

// A pattern of letters over the screen, so that whatever a box leaves alone
// can be told from what it changed.
char PatternAt(int column, int row) { return static_cast<char>('a' + ((row - 1) * 80 + column - 1) % 26); }

void FillScreen() {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      quilldex::PutCells(column, row, std::string(1, PatternAt(column, row)), 0x1E);
    }
  }
}

// The row's columns `first` to `last`, with the untouched neighbours on
// either side shown as the pattern.
std::string Framed(int row, int first, int last, const std::string& inside) {
  return std::string(1, PatternAt(first - 1, row)) + inside + std::string(1, PatternAt(last + 1, row));
}

TEST(BoxedWindowsPutCells, TextPastColumn80GoesOnInTheNextRow) {
  dos::HeadlessConsole console;
  quilldex::PutCells(79, 5, "XYZ", 0x4F);
  EXPECT_EQ(console.character_at(79, 5), 'X');
  EXPECT_EQ(console.character_at(80, 5), 'Y');
  EXPECT_EQ(console.character_at(1, 6), 'Z');
  EXPECT_EQ(console.attribute_at(1, 6), 0x4F);
}

TEST(BoxedWindowsPutCells, CellsBeyondTheScreenAreDropped) {
  dos::HeadlessConsole console;
  quilldex::PutCells(79, 25, "ABCD", 0x07);
  EXPECT_EQ(console.character_at(80, 25), 'B');
  quilldex::PaintAttribute(80, 25, 10, 0x70);
  EXPECT_EQ(console.attribute_at(80, 25), 0x70);
}

TEST(BoxedWindowsPaintAttribute, ChangesColoursAndKeepsCharacters) {
  dos::HeadlessConsole console;
  FillScreen();
  std::string before = console.row_text(7);
  quilldex::PaintAttribute(10, 7, 5, 0x70);
  EXPECT_EQ(console.row_text(7), before);
  EXPECT_EQ(console.attribute_at(9, 7), 0x1E);
  EXPECT_EQ(console.attribute_at(10, 7), 0x70);
  EXPECT_EQ(console.attribute_at(14, 7), 0x70);
  EXPECT_EQ(console.attribute_at(15, 7), 0x1E);
}

TEST(BoxedWindowsPutTextAt, WritesInSayAttributeAndPlacesTheCursorAfterTheText) {
  dos::HeadlessConsole console;
  quilldex::PutTextAt(5, 0, "No Files");
  EXPECT_EQ(console.row_text(1).substr(4, 8), "No Files");
  EXPECT_EQ(console.attribute_at(5, 1), quilldex::SayAttribute);
  EXPECT_EQ(dos::cursor_column(), 14);
  EXPECT_EQ(dos::cursor_row(), 1);
}

TEST(BoxedWindowsDrawBox, DoubleLineBoxWithCentredTitle) {
  dos::HeadlessConsole console;
  FillScreen();
  dos::move_cursor(3, 4);
  quilldex::DrawBox(30, 10, 50, 13, quilldex::double_line_style, "Select DBF File");
  EXPECT_EQ(Columns(console.row_text(10), 29, 23), Framed(10, 30, 50, "╔══Select DBF File══╗"));
  EXPECT_EQ(Columns(console.row_text(11), 29, 23), Framed(11, 30, 50, "║                   ║"));
  EXPECT_EQ(Columns(console.row_text(13), 29, 23), Framed(13, 30, 50, "╚═══════════════════╝"));
  for (int column = 30; column <= 50; ++column) {
    EXPECT_EQ(console.attribute_at(column, 12), quilldex::SayAttribute);
  }
  EXPECT_EQ(console.attribute_at(29, 12), 0x1E);
  EXPECT_EQ(dos::cursor_column(), 3);
  EXPECT_EQ(dos::cursor_row(), 4);
  EXPECT_EQ(dos::text_attribute(), quilldex::SayAttribute);
}

TEST(BoxedWindowsDrawBox, SingleLineBox) {
  dos::HeadlessConsole console;
  quilldex::DrawBox(2, 2, 6, 4, quilldex::single_line_style, "");
  EXPECT_EQ(Columns(console.row_text(2), 1, 7), " ┌───┐ ");
  EXPECT_EQ(Columns(console.row_text(3), 1, 7), " │   │ ");
  EXPECT_EQ(Columns(console.row_text(4), 1, 7), " └───┘ ");
}

TEST(BoxedWindowsDrawBox, StyleWithoutBorderOnlyClearsAndWritesTheTitle) {
  dos::HeadlessConsole console;
  FillScreen();
  quilldex::DrawBox(5, 3, 14, 5, quilldex::no_border_style, "Hi");
  EXPECT_EQ(Columns(console.row_text(3), 4, 12), Framed(3, 5, 14, "    Hi    "));
  EXPECT_EQ(Columns(console.row_text(5), 4, 12), Framed(5, 5, 14, "          "));
  quilldex::DrawBox(5, 3, 14, 5, quilldex::no_border_style, "");
  EXPECT_EQ(Columns(console.row_text(3), 4, 12), Framed(3, 5, 14, "          "));
}

TEST(BoxedWindowsDrawBox, TitleLongerThanTheBoxIsCutAndStartsAfterTheCorner) {
  dos::HeadlessConsole console;
  quilldex::DrawBox(10, 2, 15, 4, quilldex::double_line_style, "ABCDEFGHIJ");
  EXPECT_EQ(Columns(console.row_text(2), 10, 6), "╔ABCDE");
}

TEST(BoxedWindowsRegions, SaveDrawRestoreLeavesTheScreenAsBefore) {
  dos::HeadlessConsole console;
  FillScreen();
  dos::move_cursor(20, 21);
  auto before = ScreenRows(console);
  std::vector<std::uint8_t> attributes_before(dos::video_memory().begin(), dos::video_memory().end());
  quilldex::SavedRegion region;
  quilldex::SaveRegion(30, 10, 50, 24, region);
  EXPECT_EQ(region.size, 2 * 21 * 15);
  quilldex::DrawBox(30, 10, 50, 24, quilldex::double_line_style, "Select DBF File");
  quilldex::RestoreRegion(region);
  EXPECT_EQ(ScreenRows(console), before);
  EXPECT_TRUE(std::equal(attributes_before.begin(), attributes_before.end(), dos::video_memory().begin()));
  EXPECT_FALSE(region.cells);
  EXPECT_EQ(region.size, 0);
  EXPECT_EQ(dos::cursor_column(), 20);
  EXPECT_EQ(dos::cursor_row(), 21);
}

TEST(BoxedWindowsRegions, EdgeOf255StandsForTheCurrentWindow) {
  dos::HeadlessConsole console;
  dos::set_window(5, 6, 10, 8);
  quilldex::SavedRegion region;
  quilldex::SaveRegion(255, 1, 1, 1, region);
  EXPECT_EQ(region.left, 5);
  EXPECT_EQ(region.top, 6);
  EXPECT_EQ(region.right, 10);
  EXPECT_EQ(region.bottom, 8);
  EXPECT_EQ(region.size, 2 * 6 * 3);
}

TEST(BoxedWindowsRegions, WithoutMemoryNothingIsSavedAndRestoreKeepsTheScreen) {
  dos::PlatformSettings settings;
  settings.memory_bytes = 100;
  dos::HeadlessConsole console(settings);
  quilldex::SavedRegion region;
  quilldex::SaveRegion(1, 1, 10, 10, region);
  EXPECT_FALSE(region.cells);
  EXPECT_EQ(region.size, 0);
  quilldex::PutCells(1, 1, "drawn", 0x07);
  quilldex::RestoreRegion(region);
  EXPECT_EQ(console.row_text(1).substr(0, 5), "drawn");
}

TEST(BoxedWindowsCursor, HideAndRestoreTheShape) {
  dos::HeadlessConsole console;
  dos::set_cursor_shape(0x0407);
  std::uint16_t saved = quilldex::SaveCursorShape();
  quilldex::HideCursor();
  EXPECT_EQ(dos::cursor_shape(), 0x2020);
  quilldex::RestoreCursorShape(saved);
  EXPECT_EQ(dos::cursor_shape(), 0x0407);
}

}  // namespace
