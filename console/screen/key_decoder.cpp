#include "console/screen/key_decoder.h"

#include <array>
#include <optional>

#include "charset/code_page_437.h"
#include "console/screen/scan_codes.h"

namespace dos {
namespace {

constexpr DosKey extended(int scan) { return {DosKey::Kind::extended, 0, static_cast<std::uint8_t>(scan)}; }
constexpr DosKey character(int code) { return {DosKey::Kind::character, static_cast<std::uint8_t>(code), 0}; }
constexpr DosKey print_screen_key{DosKey::Kind::print_screen, 0, 0};

// Escape sequences of xterm, VT220, rxvt, the Linux console, tmux and screen.
struct Sequence {
  std::string_view bytes;  // after the Esc
  DosKey key;
};

// clang-format off
const std::array sequences = {
    //       bytes after Esc   key
    // Cursor keys, normal and application mode.
    Sequence{"[A",             extended(scan_code::up)},
    Sequence{"[B",             extended(scan_code::down)},
    Sequence{"[C",             extended(scan_code::right)},
    Sequence{"[D",             extended(scan_code::left)},
    Sequence{"OA",             extended(scan_code::up)},
    Sequence{"OB",             extended(scan_code::down)},
    Sequence{"OC",             extended(scan_code::right)},
    Sequence{"OD",             extended(scan_code::left)},
    // Home and End: xterm, application mode, VT220/screen/tmux, rxvt.
    Sequence{"[H",             extended(scan_code::home)},
    Sequence{"[F",             extended(scan_code::end)},
    Sequence{"OH",             extended(scan_code::home)},
    Sequence{"OF",             extended(scan_code::end)},
    Sequence{"[1~",            extended(scan_code::home)},
    Sequence{"[4~",            extended(scan_code::end)},
    Sequence{"[7~",            extended(scan_code::home)},
    Sequence{"[8~",            extended(scan_code::end)},
    // Insert, Delete, Page Up, Page Down.
    Sequence{"[2~",            extended(scan_code::insert)},
    Sequence{"[3~",            extended(scan_code::del)},
    Sequence{"[5~",            extended(scan_code::page_up)},
    Sequence{"[6~",            extended(scan_code::page_down)},
    // F1 to F4: xterm, VT220/rxvt, the Linux console (which also sends F5).
    Sequence{"OP",             extended(scan_code::f1)},
    Sequence{"OQ",             extended(scan_code::f2)},
    Sequence{"OR",             extended(scan_code::f3)},
    Sequence{"OS",             extended(scan_code::f4)},
    Sequence{"[11~",           extended(scan_code::f1)},
    Sequence{"[12~",           extended(scan_code::f2)},
    Sequence{"[13~",           extended(scan_code::f3)},
    Sequence{"[14~",           extended(scan_code::f4)},
    Sequence{"[[A",            extended(scan_code::f1)},
    Sequence{"[[B",            extended(scan_code::f2)},
    Sequence{"[[C",            extended(scan_code::f3)},
    Sequence{"[[D",            extended(scan_code::f4)},
    Sequence{"[[E",            extended(scan_code::f5)},
    // F5 to F11.
    Sequence{"[15~",           extended(scan_code::f5)},
    Sequence{"[17~",           extended(scan_code::f6)},
    Sequence{"[18~",           extended(scan_code::f7)},
    Sequence{"[19~",           extended(scan_code::f8)},
    Sequence{"[20~",           extended(scan_code::f9)},
    Sequence{"[21~",           extended(scan_code::f10)},
    Sequence{"[23~",           extended(scan_code::f11)},
    // F12 stands in for Print Screen, which most terminals keep to themselves.
    Sequence{"[24~",           print_screen_key},
    Sequence{"[57361u",        print_screen_key},
    // Ctrl with the cursor keys: xterm and tmux, then rxvt.
    Sequence{"[1;5D",          extended(scan_code::ctrl_left)},
    Sequence{"[1;5C",          extended(scan_code::ctrl_right)},
    Sequence{"[1;5F",          extended(scan_code::ctrl_end)},
    Sequence{"[1;5H",          extended(scan_code::ctrl_home)},
    Sequence{"[1;5A",          extended(scan_code::ctrl_up)},
    Sequence{"[1;5B",          extended(scan_code::ctrl_down)},
    Sequence{"[5;5~",          extended(scan_code::ctrl_page_up)},
    Sequence{"[6;5~",          extended(scan_code::ctrl_page_down)},
    Sequence{"Od",             extended(scan_code::ctrl_left)},
    Sequence{"Oc",             extended(scan_code::ctrl_right)},
    Sequence{"[8^",            extended(scan_code::ctrl_end)},
    Sequence{"[7^",            extended(scan_code::ctrl_home)},
    Sequence{"[5^",            extended(scan_code::ctrl_page_up)},
    Sequence{"[6^",            extended(scan_code::ctrl_page_down)},
    // Shift-Tab; the keypad's Enter in application mode.
    Sequence{"[Z",             extended(scan_code::shift_tab)},
    Sequence{"OM",             character('\r')},
};
// clang-format on

// Scan codes of Alt with a letter, "a" to "z" (Esc followed by the letter).
constexpr std::array<int, 26> alt_letter_scan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The length, Esc included, of a control sequence that no key uses, so that
// it can be skipped whole; nothing while it is not complete yet.
std::optional<std::size_t> unknown_sequence_length(std::string_view rest) {
  bool linux_console_function_key = rest.starts_with("[[");
  if (rest[0] == 'O' || linux_console_function_key) {
    std::size_t length = linux_console_function_key ? 3 : 2;
    if (rest.size() < length) {
      return std::nullopt;
    }
    return length + 1;
  }
  for (std::size_t index = 1; index < rest.size(); ++index) {
    if (rest[index] >= 0x40 && rest[index] <= 0x7E) {
      return index + 2;
    }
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
  if (rest.empty()) {
    return state == InputState::more_may_follow ? wait_for_more : lone_escape;
  }
  if (rest[0] == '[' || rest[0] == 'O') {
    std::optional<std::size_t> length = unknown_sequence_length(rest);
    if (length) {
      return {DecodedKey::Outcome::skipped, {}, *length};
    }
    return state == InputState::more_may_follow ? wait_for_more : lone_escape;
  }
  char lower = static_cast<char>(rest[0] | 0x20);
  if (lower >= 'a' && lower <= 'z') {
    return {DecodedKey::Outcome::key, extended(alt_letter_scan[lower - 'a']), 2};
  }
  return lone_escape;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  return 2;
}

DecodedKey decode_utf8(std::string_view bytes, InputState state) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0xC2 || lead > 0xF4) {
    return {DecodedKey::Outcome::skipped, {}, 1};
  }
  std::size_t length = utf8_length(lead);
  if (bytes.size() < length) {
    if (state == InputState::more_may_follow) {
      return {DecodedKey::Outcome::incomplete, {}, 0};
    }
    return {DecodedKey::Outcome::skipped, {}, bytes.size()};
  }
  char32_t value = lead & (0x7F >> length);
  for (std::size_t index = 1; index < length; ++index) {
    auto continuation = static_cast<unsigned char>(bytes[index]);
    if ((continuation & 0xC0) != 0x80) {
      return {DecodedKey::Outcome::skipped, {}, index};
    }
    value = (value << 6) | (continuation & 0x3F);
  }
  std::optional<std::uint8_t> code = code_page_437_of_unicode(value);
  if (!code) {
    return {DecodedKey::Outcome::skipped, {}, length};
  }
  return {DecodedKey::Outcome::key, character(*code), length};
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, InputState state) {
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1b) {
    return decode_escape(bytes, state);
  }
  if (first == 0x7F) {
    return {DecodedKey::Outcome::key, character(8), 1};  // Backspace
  }
  if (first < 0x80) {
    return {DecodedKey::Outcome::key, character(first), 1};
  }
  return decode_utf8(bytes, state);
}

}  // namespace dos
