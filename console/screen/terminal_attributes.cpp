#include "console/screen/terminal_attributes.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/code_page_437.h"
#include "console/screen/terminfo_description.h"
#include "console/screen/terminfo_parameters.h"

namespace dos {
namespace {

// DOS colours 0 to 7 are black, blue, green, cyan, red, magenta, brown, grey;
// terminals number them black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<short, 8> terminal_colour_of_dark_dos = {0, 4, 2, 6, 1, 5, 3, 7};

// The grey a monochrome monitor made of each colour: the luminance of the
// colour adapter's shade (0.30 red, 0.59 green, 0.11 blue), 0 to 255.
constexpr std::array<int, 16> grey_of_colour = {0,  19,  100, 119, 51,  70,  101, 170,
                                                85, 104, 185, 204, 136, 155, 236, 255};

constexpr int intensity_bit = 0x08;
// The monochrome adapter underlined the foreground colour 1 on black.
constexpr int underlined_colour = 1;

// A highlight (a background lighter than the text) in reverse video, the
// intensity bit in bold; text in the colour of its background is not seen.
CellLook monochrome_look(int foreground, int background, bool blink) {
  CellLook look;
  if (foreground == background) {
    look.hidden = true;
    return look;
  }
  look.reverse = grey_of_colour[background] > grey_of_colour[foreground];
  look.bold = (foreground & intensity_bit) != 0;
  look.underline = background == 0 && (foreground & 0x07) == underlined_colour;
  look.blink = blink;
  return look;
}

// The cursor's move of most terminals, to the row and column counted from 1.
constexpr std::string_view ansi_cursor_move = "\033[%i%p1%d;%p2%dH";

// The description loaded last.
std::optional<TerminfoDescription> loaded_description;

// A string capability of the terminal, or nothing when it lacks it.
const char* capability(const char* name) { return loaded_description ? string_of(*loaded_description, name) : nullptr; }

// A capability's bytes without the delays ("$<2>") that terminfo asks of
// slow lines: they ask for padding, and mean nothing to the terminal.
std::string without_delays(std::string_view sequence) {
  std::string text;
  for (std::size_t next = 0; next < sequence.size(); ++next) {
    if (sequence.substr(next, 2) == "$<") {
      if (const std::size_t end = sequence.find('>', next); end != std::string_view::npos) {
        next = end;
        continue;
      }
    }
    text.push_back(sequence[next]);
  }
  return text;
}

// A capability that takes one number, with that number; empty when the
// terminal lacks it.
std::string with_parameter(const char* sequence, int value) {
  return sequence == nullptr ? std::string() : without_delays(with_terminfo_parameters(sequence, {value}));
}

std::string colour_sequence(const char* set_colour, int colour) {
  return with_parameter(set_colour, terminal_colour_of_dos(colour));
}

void append_number(std::string& text, int number) {
  char digits[12];
  text.append(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr);
}

// A blank on black, or a cell not shown: left off the end of a row, it
// looks the same.
bool shows_nothing(std::uint8_t character, const CellLook& look) {
  const bool blank = character == ' ' || character == 0 || look.hidden;
  return blank && look.background == 0 && !look.reverse && !look.underline;
}

std::string row_as_terminal_text(const ScreenImage& screen, int row, const LookSequences& sequences,
                                 TerminalColours colours) {
  std::array<CellLook, screen_columns> looks;
  int last_shown = 0;
  for (int column = 1; column <= screen_columns; ++column) {
    const std::size_t offset = cell_offset(column, row);
    looks[column - 1] = look_of_attribute(screen.cells[offset + 1], screen.blinking, colours);
    if (!shows_nothing(screen.cells[offset], looks[column - 1])) {
      last_shown = column;
    }
  }
  std::string text;
  std::optional<CellLook> current;
  for (int column = 1; column <= last_shown; ++column) {
    const CellLook& look = looks[column - 1];
    if (look != current) {
      text += sequence_of(look, sequences, colours);
    }
    current = look;
    const std::uint8_t character = look.hidden ? ' ' : screen.cells[cell_offset(column, row)];
    append_utf8_of_code_page_437(text, character);
  }
  if (current) {
    text += sequences.reset;
  }
  return text;
}

}  // namespace

CellLook look_of_attribute(std::uint8_t attribute, bool blinking, TerminalColours colours) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & (blinking ? 0x07 : 0x0F);
  const bool blink = blinking && (attribute & 0x80) != 0;
  if (colours == TerminalColours::none) {
    return monochrome_look(foreground, background, blink);
  }
  CellLook look;
  look.foreground = foreground;
  look.background = background;
  look.blink = blink;
  if (colours == TerminalColours::eight) {
    // Bright text in bold; a bright background loses its brightness.
    look.bold = (foreground & intensity_bit) != 0;
    look.foreground &= 0x07;
    look.background &= 0x07;
  }
  return look;
}

bool load_terminal_description(const std::string& type) {
  loaded_description = read_terminfo_description(type);
  return loaded_description.has_value();
}

bool capability_flag(const char* name) { return loaded_description && has_flag(*loaded_description, name); }

int capability_number(const char* name) { return loaded_description ? number_of(*loaded_description, name) : -1; }

std::string capability_text(const char* name) {
  const char* text = capability(name);
  return text == nullptr ? std::string() : without_delays(text);
}

std::string capability_with_parameter(const char* name, int value) { return with_parameter(capability(name), value); }

std::string cursor_address_sequence(const LookSequences& sequences, int row, int column) {
  if (!sequences.cursor_move_is_ansi) {
    return without_delays(with_terminfo_parameters(sequences.cursor_move, {row - 1, column - 1}));
  }
  std::string move = "\033[";
  append_number(move, row);
  move += ';';
  append_number(move, column);
  move += 'H';
  return move;
}

LookSequences look_sequences() {
  return {.reset = capability_text("sgr0"),
          .bold = capability_text("bold"),
          .underline = capability_text("smul"),
          .reverse = capability_text("rev"),
          .blink = capability_text("blink"),
          .colour_of_text = capability("setaf"),
          .colour_of_background = capability("setab"),
          .cursor_move = capability("cup"),
          .cursor_move_is_ansi = capability_text("cup") == ansi_cursor_move};
}

std::string sequence_of(const CellLook& look, const LookSequences& sequences, TerminalColours colours) {
  std::string text = sequences.reset;
  if (look.bold) {
    text += sequences.bold;
  }
  if (look.underline) {
    text += sequences.underline;
  }
  if (look.reverse) {
    text += sequences.reverse;
  }
  if (look.blink) {
    text += sequences.blink;
  }
  if (colours != TerminalColours::none) {
    text += colour_sequence(sequences.colour_of_text, look.foreground);
    text += colour_sequence(sequences.colour_of_background, look.background);
  }
  return text;
}

short terminal_colour_of_dos(int colour) {
  return static_cast<short>(terminal_colour_of_dark_dos[colour & 0x07] + (colour & intensity_bit));
}

TerminalColours colours_of_terminal() {
  const int colours = capability_number("colors");
  if (colours < 8 || capability("setaf") == nullptr || capability("setab") == nullptr) {
    return TerminalColours::none;
  }
  if (colours >= 16) {
    return TerminalColours::sixteen;
  }
  return TerminalColours::eight;
}

std::string screen_as_terminal_text(const ScreenImage& screen, TerminalColours colours) {
  const LookSequences sequences = look_sequences();
  std::vector<std::string> rows;
  for (int row = 1; row <= screen_rows; ++row) {
    rows.push_back(row_as_terminal_text(screen, row, sequences, colours));
  }
  return lines_of_rows(std::move(rows));
}

}  // namespace dos
