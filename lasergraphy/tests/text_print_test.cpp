#include <gtest/gtest.h>

#include <string>

#include "lasergraphy/tests/golden_streams.h"
#include "lasergraphy/tests/print_fixture.h"

namespace lasergraphy::testing {
namespace {

constexpr std::size_t rows_byte = 0x84;
constexpr std::size_t page_offset_word = 0x4E;

// The printed rows of a text page: each row's bytes without its CR LF.
std::vector<std::string> printed_rows(const std::string& page) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end = page.find("\r\n"); end != std::string::npos; end = page.find("\r\n", start)) {
    rows.push_back(page.substr(start, end - start));
    start = end + 2;
  }
  return rows;
}

std::string patterned_row(int row, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column) {
    text += static_cast<char>(patterned_character(row, column));
  }
  return text;
}

using TextPrintTest = PrintTest;

TEST_F(TextPrintTest, ColourScreenOfEightyByTwentyFivePrintsRowsThenFormFeed) {
  ScreenSnapshot screen = screen_in_mode(3);
  fill_patterned_page(screen, TextMemory::color_text, 0, 80, 25);
  const std::string page = print(screen);
  ASSERT_EQ(page.size(), 2051u);
  EXPECT_EQ(page.back(), '\f');
  EXPECT_EQ(page.find('\x1b'), std::string::npos) << "no pitch sequence at 80 columns";
  const auto rows = printed_rows(page);
  ASSERT_EQ(rows.size(), 25u);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(rows[row], patterned_row(row, 80)) << "row " << row;
  }
}

TEST_F(TextPrintTest, FortyColumnScreenPrintsFortyCharactersARow) {
  ScreenSnapshot screen = screen_in_mode(1, 40);
  fill_patterned_page(screen, TextMemory::color_text, 0, 40, 25);
  const std::string page = print(screen);
  ASSERT_EQ(page.size(), 1051u);
  const auto rows = printed_rows(page);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[24], patterned_row(24, 40));
}

TEST_F(TextPrintTest, RowByteGivesTheLastRowPrinted) {
  ScreenSnapshot screen = screen_in_mode(3);
  screen.bios_data_area[rows_byte] = 42;
  fill_patterned_page(screen, TextMemory::color_text, 0, 80, 43);
  const std::string page = print(screen);
  const auto rows = printed_rows(page);
  ASSERT_EQ(rows.size(), 43u);
  EXPECT_EQ(rows[42], patterned_row(42, 80));
  EXPECT_EQ(page.size(), 43u * 82 + 1);
}

TEST_F(TextPrintTest, ActivePageIsPrintedFromItsOffset) {
  ScreenSnapshot screen = screen_in_mode(3);
  set_bios_word(screen, page_offset_word, 4096);
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    put_cell(screen, TextMemory::color_text, 2 * cell, '0', 0x07);
  }
  fill_patterned_page(screen, TextMemory::color_text, 4096, 80, 25);
  const auto rows = printed_rows(print(screen));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], patterned_row(0, 80));
  EXPECT_EQ(rows[24], patterned_row(24, 80));
}

TEST_F(TextPrintTest, MonochromeModeReadsSegmentB000) {
  ScreenSnapshot screen = screen_in_mode(7);
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    put_cell(screen, TextMemory::mono_text, 2 * cell, 'M', 0x07);
    put_cell(screen, TextMemory::color_text, 2 * cell, 'C', 0x07);
  }
  const auto rows = printed_rows(print(screen));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], std::string(80, 'M'));
}

struct BlankRuleCase {
  std::uint8_t attribute;
  char printed;
};

class TextBlankRuleTest : public PrintTest, public ::testing::WithParamInterface<BlankRuleCase> {};

TEST_P(TextBlankRuleTest, TextInItsOwnBackgroundColourPrintsBlank) {
  ScreenSnapshot screen = screen_in_mode(3);
  put_cell(screen, TextMemory::color_text, 0, 'A', GetParam().attribute);
  EXPECT_EQ(print(screen)[0], GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Attributes, TextBlankRuleTest,
                         ::testing::Values(BlankRuleCase{0x07, 'A'}, BlankRuleCase{0x77, ' '}, BlankRuleCase{0xF7, 'A'},
                                           BlankRuleCase{0x00, ' '}, BlankRuleCase{0x11, ' '}, BlankRuleCase{0x44, ' '},
                                           BlankRuleCase{0x70, 'A'}, BlankRuleCase{0x88, 'A'}, BlankRuleCase{0x08, 'A'},
                                           BlankRuleCase{0xFF, 'A'}));

TEST_F(TextPrintTest, CharactersReachThePrinterUntranslated) {
  ScreenSnapshot screen = screen_in_mode(3);
  const std::string characters = {'\x01', '\x1b', '\x0c', '\xb3', '\xdb', '\xff', '\0'};
  for (std::size_t index = 0; index < characters.size(); ++index) {
    put_cell(screen, TextMemory::color_text, 2 * index, static_cast<std::uint8_t>(characters[index]), 0x07);
  }
  EXPECT_EQ(print(screen).substr(0, characters.size()), characters);
}

TEST_F(TextPrintTest, WideScreenIsPrintedInCompressedPitch) {
  ScreenSnapshot screen = screen_in_mode(3, 132);
  fill_patterned_page(screen, TextMemory::color_text, 0, 132, 25);
  EXPECT_EQ(print(screen), read_golden("text_132_columns.prn"));
}

}  // namespace
}  // namespace lasergraphy::testing
