#include "page_render/pcl_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace page_render {
namespace {

// Letter, portrait: the logical page starts 75 dots in; the first line's
// baseline lies half an inch and three quarters of a sixth of an inch down.
constexpr int left_edge = 75 * units_per_dot;
constexpr int first_baseline = 3600 + 900;
constexpr int line = 1200;
constexpr int ten_pitch_column = 720;

struct Printed {
  PclInterpreter printer = start_interpreter();
  explicit Printed(std::string_view bytes, bool end = true) { feed(bytes, end); }
  void feed(std::string_view bytes, bool end) {
    interpret(printer, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (end) {
      end_job(printer);
    }
  }
  const Page& page(std::size_t index = 0) const { return printer.finished_pages.at(index); }
  std::size_t pages() const { return printer.finished_pages.size(); }
};

std::u32string characters(const Page& page) {
  std::u32string text;
  for (const Glyph& glyph : page.glyphs) {
    text += glyph.character;
  }
  return text;
}

TEST(PclTextTest, TextStartsAtTheFirstLineInTenPitchAndSixLinesAnInch) {
  const Printed printed("AB\r\nC");
  ASSERT_EQ(printed.pages(), 1u);
  const Page& page = printed.page();
  EXPECT_EQ(page.width, 8.5 * units_per_inch);
  EXPECT_EQ(page.height, 11 * units_per_inch);
  ASSERT_EQ(page.glyphs.size(), 3u);
  EXPECT_EQ(page.glyphs[0].x, left_edge);
  EXPECT_EQ(page.glyphs[0].baseline, first_baseline);
  EXPECT_EQ(page.glyphs[1].x, left_edge + ten_pitch_column);
  EXPECT_EQ(page.glyphs[2].x, left_edge);
  EXPECT_EQ(page.glyphs[2].baseline, first_baseline + line);
}

TEST(PclTextTest, CodePage437IsDrawnAsItsUnicodeCharacters) {
  const Printed printed("\xc9\xcd\xbb\xb3\xdb\xb0\x82\x81\xe1\x9c");
  EXPECT_EQ(characters(printed.page()), U"╔═╗│█░éüß£");
}

TEST(PclTextTest, ControlCodesMoveTheCursorAndPrintNothing) {
  // BS overstrikes, HT goes to the next eighth column, other codes vanish.
  const Printed printed("ab\b_\tc\x01\x07\x0e\x0f");
  const Page& page = printed.page();
  ASSERT_EQ(characters(page), U"ab_c");
  EXPECT_EQ(page.glyphs[2].x, page.glyphs[1].x);
  EXPECT_EQ(page.glyphs[3].x, left_edge + 8 * ten_pitch_column);
}

// A column width of 0 (an empty HMI) leaves no tab stop to go to.
TEST(PclTextTest, TabWithoutAColumnWidthStaysWhereItIs) {
  const Printed printed("\x1b&kh\ta\x1b&k0S\tb");
  const Page& page = printed.page();
  ASSERT_EQ(characters(page), U"ab");
  EXPECT_EQ(page.glyphs[0].x, left_edge);
  EXPECT_EQ(page.glyphs[1].x, left_edge + 8 * ten_pitch_column);
}

TEST(PclTextTest, CompressedPitchNarrowsTheCellsUntilNormalPitch) {
  const Printed printed("\x1b&k2Sab\x1b&k0Sc");
  const Page& page = printed.page();
  ASSERT_EQ(page.glyphs.size(), 3u);
  EXPECT_EQ(page.glyphs[1].x - page.glyphs[0].x, 432) << "16.67 characters an inch";
  EXPECT_EQ(page.glyphs[2].x - page.glyphs[1].x, 432);
  EXPECT_EQ(page.glyphs[2].advance, 720);
}

TEST(PclTextTest, TextPastTheRightEdgeIsDropped) {
  const Printed printed(std::string(81, 'x') + "\r\n" + "\x1b&k2S" + std::string(132, 'y'));
  const Page& page = printed.page();
  EXPECT_EQ(page.glyphs.size(), 80u + 132u);
}

TEST(PclTextTest, LineSpacingAndHalfLineFeedMoveDown) {
  const Printed printed("\x1b&l48D\na\x1b=b\x1b&l6D\nc");
  const Page& page = printed.page();
  ASSERT_EQ(page.glyphs.size(), 3u);
  EXPECT_EQ(page.glyphs[0].baseline, first_baseline + 150);
  EXPECT_EQ(page.glyphs[1].baseline, first_baseline + 150 + 75);
  EXPECT_EQ(page.glyphs[2].baseline, first_baseline + 150 + 75 + line);
}

struct CursorCase {
  std::string command;
  int x;  // from the logical page's left edge
  int baseline;
};

class PclCursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(PclCursorTest, CursorMovesPlaceTheNextCharacter) {
  const Printed printed("\r\n\r\nabc" + GetParam().command + "x");
  const Glyph& glyph = printed.page().glyphs.back();
  EXPECT_EQ(glyph.x - left_edge, GetParam().x);
  EXPECT_EQ(glyph.baseline, GetParam().baseline);
}

// The cursor starts on the third line after "abc".
INSTANTIATE_TEST_SUITE_P(Moves, PclCursorTest,
                         ::testing::Values(CursorCase{"\x1b&a10C", 10 * 720, first_baseline + 2 * line},
                                           CursorCase{"\x1b&a+2C", 5 * 720, first_baseline + 2 * line},
                                           CursorCase{"\x1b&a0r5C", 5 * 720, first_baseline},
                                           CursorCase{"\x1b&a-1R", 3 * 720, first_baseline + line},
                                           CursorCase{"\x1b&a720H", 7200, first_baseline + 2 * line},
                                           CursorCase{"\x1b*p300x150Y", 7200, 3600 + 150 * 24},
                                           CursorCase{"\x1b&a0V", 3 * 720, 3600},
                                           CursorCase{"\x1b&a-99C", 0, first_baseline + 2 * line}));

TEST(PclPageTest, EveryFormFeedStartsANewPage) {
  const Printed printed("one\fblank next\f\ftwo");
  ASSERT_EQ(printed.pages(), 4u);
  EXPECT_EQ(characters(printed.page(0)), U"one");
  EXPECT_EQ(characters(printed.page(2)), U"");
  EXPECT_EQ(characters(printed.page(3)), U"two");
  EXPECT_EQ(printed.page(1).glyphs[0].baseline, first_baseline);
}

TEST(PclPageTest, AJobEndingInAFormFeedHasNoEmptyPageAfterIt) {
  EXPECT_EQ(Printed("page\f").pages(), 1u);
  EXPECT_EQ(Printed("").pages(), 1u) << "an empty job still gives one blank page";
  EXPECT_EQ(Printed("\x1b"
                    "E"
                    "page\x1b"
                    "E")
                .pages(),
            1u)
      << "a reset ejects only a page with ink";
}

TEST(PclPageTest, ALineFeedIntoTheBottomMarginStartsANewPage) {
  std::string sixty_one_lines;
  for (int row = 0; row < 61; ++row) {
    sixty_one_lines += "x\r\n";
  }
  const Printed printed(sixty_one_lines);
  ASSERT_EQ(printed.pages(), 2u);
  EXPECT_EQ(printed.page(0).glyphs.size(), 60u);
  EXPECT_EQ(printed.page(1).glyphs[0].baseline, first_baseline);
}

TEST(PclPageTest, PaperAndOrientationSetThePageSize) {
  const Printed printed("a\x1b&l1Ob\x1b&l26a0Oc\x1b&l84Pd");
  ASSERT_EQ(printed.pages(), 4u);
  EXPECT_EQ(printed.page(1).width, 11 * units_per_inch) << "Letter turned";
  EXPECT_EQ(printed.page(1).glyphs[0].x, 60 * units_per_dot);
  EXPECT_EQ(printed.page(2).width, 2480 * units_per_dot) << "A4";
  EXPECT_EQ(printed.page(3).height, 14 * units_per_inch) << "84 lines make Legal";
}

struct SkippedCase {
  std::string bytes;
  std::uint64_t skipped;
  std::u32string printed;
};

class PclSkippedTest : public ::testing::TestWithParam<SkippedCase> {};

TEST_P(PclSkippedTest, CommandsOutsideTheSetArePassedOverAndCounted) {
  const Printed printed(GetParam().bytes);
  EXPECT_EQ(printed.printer.skipped_commands, GetParam().skipped);
  EXPECT_EQ(characters(printed.page()), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Syntax, PclSkippedTest,
                         ::testing::Values(SkippedCase{"a\x1b(s3Bb", 1, U"ab"},        // a font's stroke weight
                                           SkippedCase{"a\x1b*c100a2b0Pb", 3, U"ab"},  // combined: three commands
                                           SkippedCase{"a\x1b(s5WABCDEb", 1, U"ab"},   // its data is passed over too
                                           SkippedCase{"a\x1b%-12345Xb", 1, U"ab"},    // no group character
                                           SkippedCase{"a\x1bYb", 1, U"ab"},           // two characters
                                           SkippedCase{"a\x1b&l4\x07"
                                                       "b",
                                                       1, U"ab"},  // broken off by a control code
                                           SkippedCase{"a\x1b&k2S\x1b&l0l6D\x1b&a+1Cb", 0, U"ab"},  // all known
                                           SkippedCase{"\x1b&p3X\x01\x1b\x0c", 0,
                                                       U"☺←♀"}));  // transparent data prints glyphs

TEST(PclSkippedTest, DataSplitAcrossFeedsIsStillPassedOver) {
  Printed printed("a\x1b(s4W12", false);
  printed.feed("34b", true);
  EXPECT_EQ(characters(printed.page()), U"ab");
  EXPECT_EQ(printed.printer.skipped_commands, 1u);
}

bool dot(const Page& page, int x, int y) {
  const DotCanvas& canvas = page.canvas;
  return !canvas.dots.empty() && canvas.dots[static_cast<std::size_t>(y) * canvas.width + x] != 0;
}

TEST(PclRasterTest, RowsStartAtTheCursorAndStepOneRowAtTheResolution) {
  // At 150 dots an inch each dot is two printer dots square.
  const Printed printed("\x1b*t150R\x1b*r0A\x1b*b1W\x80\x1b*b1W\x40\x1b*rBx");
  const Page& page = printed.page();
  const int top = first_baseline / units_per_dot;
  EXPECT_TRUE(dot(page, 75, top));
  EXPECT_TRUE(dot(page, 76, top + 1));
  EXPECT_FALSE(dot(page, 77, top));
  EXPECT_TRUE(dot(page, 77, top + 2));
  EXPECT_TRUE(dot(page, 78, top + 3));
  EXPECT_FALSE(dot(page, 77, top + 4));
  EXPECT_EQ(page.canvas.left, 75);
  EXPECT_EQ(page.canvas.bottom, top + 4);
  ASSERT_EQ(page.glyphs.size(), 1u);
  EXPECT_EQ(page.glyphs[0].x, left_edge) << "raster end returns to the left graphics margin";
  EXPECT_EQ(page.glyphs[0].baseline, first_baseline + 2 * 48);
}

TEST(PclRasterTest, ARowStartedAtTheCursorAndPastTheRightEdgeIsClipped) {
  const std::string row(320, '\xff');
  const Printed printed("abc\x1b*t300R\x1b*r1A\x1b*b320W" + row + "\x1b*rB");
  const Page& page = printed.page();
  EXPECT_EQ(page.canvas.left, 75 + 3 * 30);
  EXPECT_EQ(page.canvas.right, 75 + 2400) << "the logical page ends 8 inches on";
}

TEST(PclRasterTest, AResolutionThePrinterLacksBecomesTheNextHigherOne) {
  const Printed printed("\x1b*t200R\x1b*r0A\x1b*b1W\x80\x1b*rB");
  EXPECT_EQ(printed.page().canvas.right - printed.page().canvas.left, 1) << "300 dots an inch";
}

}  // namespace
}  // namespace page_render
