#include "page_render/pcl_syntax.h"

#include <algorithm>

namespace page_render {
namespace {

constexpr std::uint8_t escape = 0x1B;
// Values and data lengths beyond this are taken as this.
constexpr double largest_value = 32767;

bool is_parameterized_character(std::uint8_t byte) { return byte >= '!' && byte <= '/'; }
bool is_group_character(std::uint8_t byte) { return byte >= '`' && byte <= '~'; }
bool is_final_parameter(std::uint8_t byte) { return byte >= '@' && byte <= '^'; }
bool is_combining_parameter(std::uint8_t byte) { return byte >= '`' && byte <= '~'; }
bool is_two_character_command(std::uint8_t byte) { return byte >= '0' && byte <= '~'; }

void start_value(EscapeParser& parser) {
  parser.command.value = 0;
  parser.command.relative = false;
  parser.value_begun = false;
  parser.value_negative = false;
  parser.fraction_scale = 0;
}

bool carries_data(const PclCommand& command) {
  return command.letter == 'W' || (command.parameterized == '&' && command.group == 'p' && command.letter == 'X');
}

ParsedByte malformed(EscapeParser& parser, std::uint8_t byte) {
  parser.stage = EscapeStage::text;
  return {ParsedKind::malformed, byte, {}};
}

void add_digit(EscapeParser& parser, int digit) {
  double& value = parser.command.value;
  if (parser.fraction_scale == 0) {
    value = std::min(value * 10 + digit, largest_value);
  } else {
    parser.fraction_scale /= 10;
    value += digit * parser.fraction_scale;
  }
}

ParsedByte finish_parameter(EscapeParser& parser, std::uint8_t byte) {
  PclCommand command = parser.command;
  if (parser.value_negative) {
    command.value = -command.value;
  }
  command.letter = static_cast<char>(is_combining_parameter(byte) ? byte - ('a' - 'A') : byte);
  if (is_combining_parameter(byte)) {
    parser.stage = EscapeStage::value;
    start_value(parser);
  } else {
    parser.stage = EscapeStage::text;
    if (carries_data(command)) {
      parser.data_left = static_cast<std::uint32_t>(std::max(command.value, 0.0));
    }
  }
  return {ParsedKind::command, byte, command};
}

ParsedByte parse_value(EscapeParser& parser, std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    add_digit(parser, byte - '0');
    parser.value_begun = true;
    return {};
  }
  if (byte == '.' && parser.fraction_scale == 0) {
    parser.fraction_scale = 1;
    parser.value_begun = true;
    return {};
  }
  if ((byte == '+' || byte == '-') && !parser.value_begun) {
    parser.value_begun = true;
    parser.command.relative = true;
    parser.value_negative = byte == '-';
    return {};
  }
  if (is_final_parameter(byte) || is_combining_parameter(byte)) {
    return finish_parameter(parser, byte);
  }
  return malformed(parser, byte);
}

ParsedByte parse_escape(EscapeParser& parser, std::uint8_t byte) {
  if (is_parameterized_character(byte)) {
    parser.command = PclCommand{.parameterized = static_cast<char>(byte)};
    start_value(parser);
    parser.stage = EscapeStage::group_or_value;
    return {};
  }
  parser.stage = EscapeStage::text;
  if (is_two_character_command(byte)) {
    return {ParsedKind::command, byte, PclCommand{.letter = static_cast<char>(byte)}};
  }
  return malformed(parser, byte);
}

}  // namespace

ParsedByte parse_byte(EscapeParser& parser, std::uint8_t byte) {
  if (parser.data_left > 0) {
    --parser.data_left;
    return {ParsedKind::data, byte, {}};
  }
  switch (parser.stage) {
    case EscapeStage::text:
      if (byte == escape) {
        parser.stage = EscapeStage::escape;
        return {};
      }
      return {ParsedKind::character, byte, {}};
    case EscapeStage::escape:
      return parse_escape(parser, byte);
    case EscapeStage::group_or_value:
      parser.stage = EscapeStage::value;
      if (is_group_character(byte)) {
        parser.command.group = static_cast<char>(byte);
        return {};
      }
      return parse_value(parser, byte);
    case EscapeStage::value:
      return parse_value(parser, byte);
  }
  return {};
}

}  // namespace page_render
