// How the PC's cell attributes look on the terminal at hand: in its colours
// where it has them, otherwise as a monochrome display showed them, with
// reverse video, bold and underline.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen/screen_image.h"

namespace dos {

enum class TerminalColours { none, eight, sixteen };

// What a cell's attribute becomes on the terminal. The colours are DOS
// colour numbers (0 to 15) and mean something only on a terminal that has
// colours; without them they stay light grey on black.
struct CellLook {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool hidden = false;  // the character is not shown

  bool operator==(const CellLook&) const = default;
};

// `blinking`: attribute bit 7 blinks; otherwise it brightens the background.
CellLook look_of_attribute(std::uint8_t attribute, bool blinking, TerminalColours colours);

// The terminal's number for a DOS colour: the eight ANSI colours in their
// own order, the bright ones 8 higher.
short terminal_colour_of_dos(int colour);

// Loads the terminfo description of the terminal type `type`; the
// functions below read the one loaded last. False when this machine has no
// description of that type.
bool load_terminal_description(const std::string& type);

// A boolean capability of the terminal: false when it lacks it.
bool capability_flag(const char* name);
// A numeric capability of the terminal: negative when it lacks it.
int capability_number(const char* name);

// A string capability of the terminal, without the delays terminfo asks
// of slow terminals; empty when it lacks it.
std::string capability_text(const char* name);
// The same, of a capability that takes one number, with `value`.
std::string capability_with_parameter(const char* name, int value);

// The sequences of the terminal for the looks of cells and the cursor's
// moves, read from its description once.
struct LookSequences {
  std::string reset;
  std::string bold;
  std::string underline;
  std::string reverse;
  std::string blink;
  const char* colour_of_text = nullptr;  // with the colour as parameter
  const char* colour_of_background = nullptr;
  const char* cursor_move = nullptr;  // with the row and column from 0
  // The move is the ANSI one, made without interpreting the capability.
  bool cursor_move_is_ansi = false;
};
LookSequences look_sequences();

// The sequence that moves the cursor to a cell of the screen, counted from
// 1, on a terminal that can address it.
std::string cursor_address_sequence(const LookSequences& sequences, int row, int column);

// From the terminal's plain state to `look`.
std::string sequence_of(const CellLook& look, const LookSequences& sequences, TerminalColours colours);

// The colours of the terminal: none when it cannot set the text's and the
// background's colour by number.
TerminalColours colours_of_terminal();

// The screen as UTF-8 rows, each cell in its look by the sequences of the
// terminal, every row ending with the attributes reset and "\n"; blanks
// that show nothing are left off the ends of the rows, and empty rows off
// the end of the screen.
std::string screen_as_terminal_text(const ScreenImage& screen, TerminalColours colours);

}  // namespace dos
