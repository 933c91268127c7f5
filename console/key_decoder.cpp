#include "console/key_decoder.h"

#include <array>
#include <optional>

#include "console/code_page_437.h"

namespace dos {
namespace {

DosKey extended(int scan) { return {DosKey::Kind::extended, 0, static_cast<std::uint8_t>(scan)}; }
DosKey character(int code) { return {DosKey::Kind::character, static_cast<std::uint8_t>(code), 0}; }
constexpr DosKey print_screen_key{DosKey::Kind::print_screen, 0, 0};

// Escape sequences of xterm, VT220, rxvt, the Linux console, tmux and screen.
struct Sequence {
  std::string_view bytes;  // after the Esc
  DosKey key;
};

const std::array sequences = {
    // Cursor keys, normal and application mode.
    Sequence{"[A", extended(72)},
    Sequence{"[B", extended(80)},
    Sequence{"[C", extended(77)},
    Sequence{"[D", extended(75)},
    Sequence{"OA", extended(72)},
    Sequence{"OB", extended(80)},
    Sequence{"OC", extended(77)},
    Sequence{"OD", extended(75)},
    // Home and End: xterm, application mode, VT220/screen/tmux, rxvt.
    Sequence{"[H", extended(71)},
    Sequence{"[F", extended(79)},
    Sequence{"OH", extended(71)},
    Sequence{"OF", extended(79)},
    Sequence{"[1~", extended(71)},
    Sequence{"[4~", extended(79)},
    Sequence{"[7~", extended(71)},
    Sequence{"[8~", extended(79)},
    // Insert, Delete, Page Up, Page Down.
    Sequence{"[2~", extended(82)},
    Sequence{"[3~", extended(83)},
    Sequence{"[5~", extended(73)},
    Sequence{"[6~", extended(81)},
    // F1 to F4: xterm, VT220/rxvt, the Linux console (which also sends F5).
    Sequence{"OP", extended(59)},
    Sequence{"OQ", extended(60)},
    Sequence{"OR", extended(61)},
    Sequence{"OS", extended(62)},
    Sequence{"[11~", extended(59)},
    Sequence{"[12~", extended(60)},
    Sequence{"[13~", extended(61)},
    Sequence{"[14~", extended(62)},
    Sequence{"[[A", extended(59)},
    Sequence{"[[B", extended(60)},
    Sequence{"[[C", extended(61)},
    Sequence{"[[D", extended(62)},
    Sequence{"[[E", extended(63)},
    // F5 to F11.
    Sequence{"[15~", extended(63)},
    Sequence{"[17~", extended(64)},
    Sequence{"[18~", extended(65)},
    Sequence{"[19~", extended(66)},
    Sequence{"[20~", extended(67)},
    Sequence{"[21~", extended(68)},
    Sequence{"[23~", extended(133)},
    // F12 stands in for Print Screen, which most terminals keep to themselves.
    Sequence{"[24~", print_screen_key},
    Sequence{"[57361u", print_screen_key},
    // Ctrl with the cursor keys: xterm and tmux, then rxvt.
    Sequence{"[1;5D", extended(115)},
    Sequence{"[1;5C", extended(116)},
    Sequence{"[1;5F", extended(117)},
    Sequence{"[1;5H", extended(119)},
    Sequence{"[1;5A", extended(141)},
    Sequence{"[1;5B", extended(145)},
    Sequence{"[5;5~", extended(132)},
    Sequence{"[6;5~", extended(118)},
    Sequence{"Od", extended(115)},
    Sequence{"Oc", extended(116)},
    Sequence{"[8^", extended(117)},
    Sequence{"[7^", extended(119)},
    Sequence{"[5^", extended(132)},
    Sequence{"[6^", extended(118)},
    // Shift-Tab; the keypad's Enter in application mode.
    Sequence{"[Z", extended(15)},
    Sequence{"OM", character(13)},
};

// Scan codes of Alt with a letter, "a" to "z" (Esc followed by the letter).
constexpr std::array<int, 26> alt_letter_scan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The length, Esc included, of a control sequence that no key uses, so that
// it can be skipped whole; nothing while it is not complete yet.
std::optional<std::size_t> unknown_sequence_length(std::string_view rest) {
  bool linux_console_function_key = rest.starts_with("[[");
  if (rest[0] == 'O' || linux_console_function_key) {
    std::size_t length = linux_console_function_key ? 3 : 2;
    if (rest.size() < length) return std::nullopt;
    return length + 1;
  }
  for (std::size_t index = 1; index < rest.size(); ++index) {
    if (rest[index] >= 0x40 && rest[index] <= 0x7E) return index + 2;
  }
  return std::nullopt;
}

DecodedKey decode_escape(std::string_view bytes, InputState state) {
  std::string_view rest = bytes.substr(1);
  for (const Sequence& sequence : sequences) {
    if (rest.starts_with(sequence.bytes)) {
      return {DecodedKey::Outcome::key, sequence.key, sequence.bytes.size() + 1};
    }
  }
  const DecodedKey lone_escape{DecodedKey::Outcome::key, character(27), 1};
  const DecodedKey wait_for_more{DecodedKey::Outcome::incomplete, {}, 0};
  if (rest.empty()) return state == InputState::more_may_follow ? wait_for_more : lone_escape;
  if (rest[0] == '[' || rest[0] == 'O') {
    std::optional<std::size_t> length = unknown_sequence_length(rest);
    if (length) return {DecodedKey::Outcome::skipped, {}, *length};
    return state == InputState::more_may_follow ? wait_for_more : lone_escape;
  }
  char lower = static_cast<char>(rest[0] | 0x20);
  if (lower >= 'a' && lower <= 'z') {
    return {DecodedKey::Outcome::key, extended(alt_letter_scan[lower - 'a']), 2};
  }
  return lone_escape;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

DecodedKey decode_utf8(std::string_view bytes, InputState state) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0xC2 || lead > 0xF4) return {DecodedKey::Outcome::skipped, {}, 1};
  std::size_t length = utf8_length(lead);
  if (bytes.size() < length) {
    if (state == InputState::more_may_follow) return {DecodedKey::Outcome::incomplete, {}, 0};
    return {DecodedKey::Outcome::skipped, {}, bytes.size()};
  }
  char32_t value = lead & (0x7F >> length);
  for (std::size_t index = 1; index < length; ++index) {
    auto continuation = static_cast<unsigned char>(bytes[index]);
    if ((continuation & 0xC0) != 0x80) return {DecodedKey::Outcome::skipped, {}, index};
    value = (value << 6) | (continuation & 0x3F);
  }
  std::optional<std::uint8_t> code = code_page_437_of_unicode(value);
  if (!code) return {DecodedKey::Outcome::skipped, {}, length};
  return {DecodedKey::Outcome::key, character(*code), length};
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, InputState state) {
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1b) return decode_escape(bytes, state);
  if (first == 0x7F) return {DecodedKey::Outcome::key, character(8), 1};  // Backspace
  if (first < 0x80) return {DecodedKey::Outcome::key, character(first), 1};
  return decode_utf8(bytes, state);
}

}  // namespace dos
