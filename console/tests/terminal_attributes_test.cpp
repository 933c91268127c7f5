/*
 * Checks how a DOS attribute byte becomes a look that a terminal can show, and how a whole screen
 * becomes text with escape sequences. A table of attributes goes through look_of_attribute, which
 * is given all it needs as arguments. The TerminalText tests depend on shared state instead:
 * load_terminal_description sets the current terminal, and the calls after it answer for that one
 * without naming it. Each of them therefore loads a description before it asks anything, and
 * passes over terminal types the machine does not know.
 */
#include "console/screen/terminal_attributes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace {

using dos::CellLook;
using dos::TerminalColours;

struct LookCase {
  const char* meaning;
  std::uint8_t attribute;
  bool blinking;
  TerminalColours colours;
  CellLook look;
};

// GoogleTest finds this by the type of its argument and names a failing case by its meaning;
// without it the case would show as raw bytes.
void PrintTo(const LookCase& look_case, std::ostream* output) { *output << look_case.meaning; }

// Takes DOS colour numbers, not the terminal's: coloured(14, 1) is yellow on blue.
CellLook coloured(int foreground, int background) {
  CellLook look;
  look.foreground = foreground;
  look.background = background;
  return look;
}

// Works on its own copy of the look, so plain stays as it is and calls can be nested to set
// several flags.
CellLook with(CellLook look, bool CellLook::*flag) {
  look.*flag = true;
  return look;
}

const CellLook plain{};
// The two names stand for what bit 7 of an attribute does: 0xF0 is black on blinking grey with the
// first, and black on steady bright white with the second.
constexpr bool blinking = true;
constexpr bool bright_backgrounds = false;

// The low four bits are the text's colour and the next three the background's. 0x1E is thus colour
// 14 on 1; with eight colours, 14 is shown as 14 - 8 = 6 in bold, while a background of 15 just
// drops to 7, as bold brightens only text.
const LookCase look_cases[] = {
    // Without colours, as the monochrome display showed them.
    {"grey on black is plain", 0x07, blinking, TerminalColours::none, plain},
    {"a highlight (black on grey) is reversed", 0x70, blinking, TerminalColours::none, with(plain, &CellLook::reverse)},
    {"a darker text on a lighter background is reversed", 0x21, blinking, TerminalColours::none,
     with(plain, &CellLook::reverse)},
    {"brown on black is plain", 0x06, blinking, TerminalColours::none, plain},
    {"white on blue is bold", 0x1F, blinking, TerminalColours::none, with(plain, &CellLook::bold)},
    {"yellow on blue is bold", 0x1E, blinking, TerminalColours::none, with(plain, &CellLook::bold)},
    {"blue on black is underlined", 0x01, blinking, TerminalColours::none, with(plain, &CellLook::underline)},
    {"light blue on black is underlined and bold", 0x09, blinking, TerminalColours::none,
     with(with(plain, &CellLook::underline), &CellLook::bold)},
    {"blue on grey is reversed, not underlined", 0x71, blinking, TerminalColours::none,
     with(plain, &CellLook::reverse)},
    {"bit 7 blinks", 0x87, blinking, TerminalColours::none, with(plain, &CellLook::blink)},
    {"without blinking, bit 7 lights a background", 0xF7, bright_backgrounds, TerminalColours::none,
     with(plain, &CellLook::reverse)},
    {"black on black is not seen", 0x00, blinking, TerminalColours::none, with(plain, &CellLook::hidden)},
    // With colours.
    {"sixteen colours: brown on black", 0x06, blinking, TerminalColours::sixteen, coloured(6, 0)},
    {"sixteen colours: yellow on blue", 0x1E, blinking, TerminalColours::sixteen, coloured(14, 1)},
    {"sixteen colours: a blinking highlight", 0xF0, blinking, TerminalColours::sixteen,
     with(coloured(0, 7), &CellLook::blink)},
    {"sixteen colours: a bright background", 0xF0, bright_backgrounds, TerminalColours::sixteen, coloured(0, 15)},
    {"eight colours: bright text in bold", 0x1E, blinking, TerminalColours::eight,
     with(coloured(6, 1), &CellLook::bold)},
    {"eight colours: a bright background is dark", 0xF0, bright_backgrounds, TerminalColours::eight, coloured(0, 7)},
};

class AttributeLook : public testing::TestWithParam<LookCase> {};

TEST_P(AttributeLook, IsHowTheTerminalShowsTheAttribute) {
  const LookCase& look_case = GetParam();
  EXPECT_EQ(dos::look_of_attribute(look_case.attribute, look_case.blinking, look_case.colours), look_case.look);
}

// Makes one test of each row in the table, so a failing row does not keep the others from running.
INSTANTIATE_TEST_SUITE_P(TerminalAttributes, AttributeLook, testing::ValuesIn(look_cases));

// DOS has blue in bit 0 and red in bit 2, the terminal the other way round; green in bit 1 and the
// bright bit 3 stay. DOS 6 (110) becomes 3 (011), and 12 = 8 + 4 becomes 8 + 1.
TEST(TerminalAttributes, DosColoursHaveTheTerminalsNumbers) {
  constexpr short red = 1;
  constexpr short yellow = 3;
  constexpr short blue = 4;
  constexpr short white = 7;
  EXPECT_EQ(dos::terminal_colour_of_dos(1), blue);
  EXPECT_EQ(dos::terminal_colour_of_dos(6), yellow);
  EXPECT_EQ(dos::terminal_colour_of_dos(12), red + 8);
  EXPECT_EQ(dos::terminal_colour_of_dos(15), white + 8);
}

// A screen of grey on black with `text` at row 2, column 3, in `attribute`.
dos::ScreenImage screen_with(const std::string& text, std::uint8_t attribute) {
  dos::ScreenImage screen = dos::blank_screen();
  for (std::size_t index = 0; index < text.size(); ++index) {
    // A cell is two bytes, the character and then its attribute. The column comes first in the
    // call, and both count from 1.
    const std::size_t offset = dos::cell_offset(3 + static_cast<int>(index), 2);
    screen.cells[offset] = static_cast<std::uint8_t>(text[index]);
    screen.cells[offset + 1] = attribute;
  }
  return screen;
}

class TerminalText : public testing::Test {
 protected:
  void use_terminal(const char* type) {
    if (!dos::load_terminal_description(type)) {
      GTEST_SKIP() << "no terminfo entry for " << type;
    }
  }
};

// Colours are set by number where the terminal can set both the text's and
// the background's; xterm-mono and vt100 cannot.
TEST_F(TerminalText, HasTheColoursItsDescriptionGives) {
  const std::pair<const char*, TerminalColours> cases[] = {
      {"xterm-256color", TerminalColours::sixteen},
      {"rxvt-unicode", TerminalColours::sixteen},
      {"xterm", TerminalColours::eight},
      {"linux", TerminalColours::eight},
      {"xterm-mono", TerminalColours::none},
      {"vt100", TerminalColours::none},
  };
  for (const auto& [type, colours] : cases) {
    SCOPED_TRACE(type);
    if (!dos::load_terminal_description(type)) {
      continue;  // a machine without this description
    }
    EXPECT_EQ(dos::colours_of_terminal(), colours);
  }
}

// The ANSI move made directly is the one the terminal's cup gives.
TEST_F(TerminalText, MovesTheCursorAsItsDescriptionSays) {
  for (const char* type : {"xterm-256color", "vt100", "linux", "tmux-256color", "ansi"}) {
    SCOPED_TRACE(type);
    if (!dos::load_terminal_description(type)) {
      continue;  // a machine without this description
    }
    const dos::LookSequences sequences = dos::look_sequences();
    EXPECT_TRUE(sequences.cursor_move_is_ansi);
    dos::LookSequences interpreted = sequences;
    // With the flag off, the same sequences go through the terminal's own cup string, which gives
    // the text to compare with.
    interpreted.cursor_move_is_ansi = false;
    // The first cell, the last of a 25 by 80 screen, and a pair where the number of digits changes
    // from one to two.
    for (auto [row, column] : {std::pair{1, 1}, std::pair{25, 80}, std::pair{9, 10}}) {
      EXPECT_EQ(dos::cursor_address_sequence(sequences, row, column),
                dos::cursor_address_sequence(interpreted, row, column));
    }
  }
  use_terminal("vt52");  // moves with characters, not numbers
  EXPECT_FALSE(dos::look_sequences().cursor_move_is_ansi);
  // The vt52 sends each position, counted from 0, as the character 32 places on: row 2 gives 1 +
  // 32 = 33, an exclamation mark, and column 3 gives 2 + 32 = 34, a double quote.
  EXPECT_EQ(dos::cursor_address_sequence(dos::look_sequences(), 2, 3), "\033Y!\"");
}

// xterm's sgr0 also puts back the ASCII character set.
const std::string xterm_reset = "\033(B\033[m";

TEST_F(TerminalText, KeepsTheColoursAndLeavesOffBlanksThatShowNothing) {
  use_terminal("xterm-256color");
  const std::string text = dos::screen_as_terminal_text(screen_with("Hi", 0x1E), TerminalColours::sixteen);
  // Row 1 is only its line end. In row 2 the two grey on black cells before the text are kept to
  // hold its place; yellow, 11 to the terminal, is 90 + 3 and blue is 40 + 4. The blanks after the
  // text and the rows below it are gone.
  EXPECT_EQ(text, "\n" + xterm_reset + "\033[37m\033[40m  " + xterm_reset + "\033[93m\033[44mHi" + xterm_reset + "\n");
}

TEST_F(TerminalText, KeepsABackgroundAtTheEndOfARow) {
  use_terminal("xterm-256color");
  const std::string text = dos::screen_as_terminal_text(screen_with("   ", 0x60), TerminalColours::eight);
  // Brown is the terminal's 3, hence 43. These blanks show their background, so they are not cut
  // from the row's end as plain ones are.
  EXPECT_EQ(text, "\n" + xterm_reset + "\033[37m\033[40m  " + xterm_reset + "\033[30m\033[43m   " + xterm_reset + "\n");
}

// vt100's entry asks for delays ("$<2>"), which are not the terminal's bytes.
TEST_F(TerminalText, ShowsAHighlightInReverseWithoutColours) {
  use_terminal("vt100");
  const std::string text = dos::screen_as_terminal_text(screen_with("bar", 0x70), TerminalColours::none);
  // Grey on black is the plain look here, so the blanks before the text get the reset alone and no
  // colour sequence.
  EXPECT_EQ(text, "\n\033[m\017  \033[m\017\033[7mbar\033[m\017\n");
}

TEST_F(TerminalText, IsPlainTextOnAPlainScreen) {
  use_terminal("vt100");
  // Not even line ends are left when no row shows anything.
  EXPECT_EQ(dos::screen_as_terminal_text(dos::blank_screen(), TerminalColours::none), "");
}

}  // namespace
