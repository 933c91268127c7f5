#include "console/screen/key_decoder.h"

#include <gtest/gtest.h>

#include "charset/code_page_437.h"

namespace {

using dos::DecodedKey;
using dos::DosKey;
using dos::InputState;

DosKey extended(int scan) { return {DosKey::Kind::extended, 0, static_cast<std::uint8_t>(scan)}; }
DosKey character(int code) { return {DosKey::Kind::character, static_cast<std::uint8_t>(code), 0}; }

struct KeyCase {
  const char* terminal;  // who sends it
  std::string_view bytes;
  DosKey key;
};

void PrintTo(const KeyCase& key_case, std::ostream* output) { *output << key_case.terminal; }

class KeyDecoding : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, WholeSequenceGivesTheDosKey) {
  const KeyCase& key_case = GetParam();
  DecodedKey decoded = dos::decode_key(key_case.bytes, InputState::more_may_follow);
  ASSERT_EQ(decoded.outcome, DecodedKey::Outcome::key) << key_case.terminal;
  EXPECT_EQ(decoded.key, key_case.key) << key_case.terminal;
  EXPECT_EQ(decoded.consumed, key_case.bytes.size()) << key_case.terminal;
}

const KeyCase key_cases[] = {
    {"any: letter", "a", character('a')},
    {"raw mode: Ctrl-C", "\x03", character(3)},
    {"raw mode: Ctrl-Q", "\x11", character(17)},
    {"raw mode: Ctrl-S", "\x13", character(19)},
    {"raw mode: Ctrl-Z", "\x1a", character(26)},
    {"any: Enter", "\r", character(13)},
    {"any: Backspace as DEL", "\x7f", character(8)},
    {"UTF-8: e acute", "\xc3\xa9", character(0x82)},
    {"UTF-8: box corner", "\xe2\x95\x94", character(0xC9)},
    {"xterm: Up", "\x1b[A", extended(72)},
    {"xterm application: Down", "\x1bOB", extended(80)},
    {"xterm: Right", "\x1b[C", extended(77)},
    {"xterm: Left", "\x1b[D", extended(75)},
    {"xterm: Home", "\x1b[H", extended(71)},
    {"xterm: End", "\x1b[F", extended(79)},
    {"VT220/screen/tmux: Home", "\x1b[1~", extended(71)},
    {"VT220/screen/tmux: End", "\x1b[4~", extended(79)},
    {"rxvt: Home", "\x1b[7~", extended(71)},
    {"rxvt: End", "\x1b[8~", extended(79)},
    {"VT220: Insert", "\x1b[2~", extended(82)},
    {"VT220: Delete", "\x1b[3~", extended(83)},
    {"VT220: Page Up", "\x1b[5~", extended(73)},
    {"VT220: Page Down", "\x1b[6~", extended(81)},
    {"xterm: F1", "\x1bOP", extended(59)},
    {"VT220/rxvt: F1", "\x1b[11~", extended(59)},
    {"Linux console: F1", "\x1b[[A", extended(59)},
    {"Linux console: F5", "\x1b[[E", extended(63)},
    {"xterm: F5", "\x1b[15~", extended(63)},
    {"xterm: F10", "\x1b[21~", extended(68)},
    {"xterm/tmux: Ctrl-Left", "\x1b[1;5D", extended(115)},
    {"xterm/tmux: Ctrl-Right", "\x1b[1;5C", extended(116)},
    {"xterm/tmux: Ctrl-End", "\x1b[1;5F", extended(117)},
    {"rxvt: Ctrl-Left", "\x1bOd", extended(115)},
    {"rxvt: Ctrl-Right", "\x1bOc", extended(116)},
    {"rxvt: Ctrl-End", "\x1b[8^", extended(117)},
    {"xterm: Shift-Tab", "\x1b[Z", extended(15)},
    {"xterm: Alt-X", "\x1bx", extended(45)},
    {"xterm: F12 as Print Screen", "\x1b[24~", DosKey{DosKey::Kind::print_screen, 0, 0}},
};

std::string test_name(const testing::TestParamInfo<KeyCase>& info) {
  std::string name;
  for (char character : std::string_view(info.param.terminal)) {
    if (std::isalnum(static_cast<unsigned char>(character))) {
      name.push_back(character);
    }
  }
  return name + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoding, testing::ValuesIn(key_cases), test_name);

TEST(KeyDecoder, LoneEscapeWaitsForMoreThenCountsAsEsc) {
  EXPECT_EQ(dos::decode_key("\x1b", InputState::more_may_follow).outcome, DecodedKey::Outcome::incomplete);
  EXPECT_EQ(dos::decode_key("\x1b[1;5", InputState::more_may_follow).outcome, DecodedKey::Outcome::incomplete);
  DecodedKey decoded = dos::decode_key("\x1b", InputState::complete);
  EXPECT_EQ(decoded.key, character(27));
  EXPECT_EQ(decoded.consumed, 1u);
  DecodedKey escape_then_bracket = dos::decode_key("\x1b[", InputState::complete);
  EXPECT_EQ(escape_then_bracket.key, character(27));
  EXPECT_EQ(escape_then_bracket.consumed, 1u);
}

TEST(KeyDecoder, UnknownSequencesAreSkippedWhole) {
  DecodedKey decoded = dos::decode_key("\x1b[200~x", InputState::more_may_follow);
  EXPECT_EQ(decoded.outcome, DecodedKey::Outcome::skipped);
  EXPECT_EQ(decoded.consumed, 6u);
}

TEST(KeyDecoder, CharactersOutsideTheCodePageAreDropped) {
  DecodedKey decoded = dos::decode_key("\xe2\x82\xac", InputState::more_may_follow);  // the euro sign
  EXPECT_EQ(decoded.outcome, DecodedKey::Outcome::skipped);
  EXPECT_EQ(decoded.consumed, 3u);
  EXPECT_EQ(dos::decode_key("\xc3", InputState::more_may_follow).outcome, DecodedKey::Outcome::incomplete);
}

TEST(CodePage437, EveryCodeRoundTripsThroughItsGlyph) {
  for (int code = 1; code < 256; ++code) {
    char32_t glyph = dos::unicode_of_code_page_437(static_cast<std::uint8_t>(code));
    EXPECT_EQ(dos::code_page_437_of_unicode(glyph), code) << code;
  }
  EXPECT_EQ(dos::utf8_of_code_page_437("\x01\x03\x18\xb3\xc9\xe1\xfb\x7f"), "☺♥↑│╔ß√⌂");
  EXPECT_EQ(dos::utf8_of_code_page_437("\x80\x9b\xa8\xf8\xfe"), "Ç¢¿°■");
  for (int code = 0; code < 256; ++code) {
    std::string glyph;
    dos::append_utf8(glyph, dos::unicode_of_code_page_437(static_cast<std::uint8_t>(code)));
    std::string shortcut;
    dos::append_utf8_of_code_page_437(shortcut, static_cast<std::uint8_t>(code));
    EXPECT_EQ(shortcut, glyph) << code;
  }
}

}  // namespace
