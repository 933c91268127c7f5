#pragma once

// The escape syntax of the printer language, byte by byte: two-character
// commands (escape and one character from "0" to "~") and parameterized ones
// (escape, a character from "!" to "/", an optional group character from "`"
// to "~", then value fields each closed by a parameter character, lower case
// when another command of the same group follows, upper case at the end).
// A command closed by "W", and "&p...X", carries as many bytes of data as its
// value says.

#include <cstdint>

namespace page_render {

struct PclCommand {
  char parameterized = 0;  // 0 for a two-character command
  char group = 0;          // 0 when the command has none
  char letter = 0;         // the parameter (or second) character, upper case
  double value = 0;
  bool relative = false;  // the value had a sign
};

enum class ParsedKind {
  nothing,    // the byte belongs to a command not yet complete
  character,  // text or a control code
  command,
  data,       // a byte of the data that follows a command
  malformed,  // the byte broke off an escape sequence and was not used
};

struct ParsedByte {
  ParsedKind kind = ParsedKind::nothing;
  std::uint8_t byte = 0;
  PclCommand command{};
};

enum class EscapeStage { text, escape, group_or_value, value };

struct EscapeParser {
  EscapeStage stage = EscapeStage::text;
  PclCommand command{};
  bool value_begun = false;
  bool value_negative = false;
  double fraction_scale = 0;  // 0 before the decimal point
  std::uint32_t data_left = 0;
};

ParsedByte parse_byte(EscapeParser& parser, std::uint8_t byte);

}  // namespace page_render
