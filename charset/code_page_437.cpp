#include "charset/code_page_437.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace dos {
namespace {

// Eight codes a row.
constexpr std::array<char32_t, 256> unicode_glyphs = {
    // 0x00: blank, faces, card suits, bullets, gender signs, notes, sun
    0x0020,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    // 0x10: pointers, arrows, pilcrow, section sign
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20 to 0x7E: ASCII
    0x0020,
    0x0021,
    0x0022,
    0x0023,
    0x0024,
    0x0025,
    0x0026,
    0x0027,
    0x0028,
    0x0029,
    0x002A,
    0x002B,
    0x002C,
    0x002D,
    0x002E,
    0x002F,
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    0x0040,
    0x0041,
    0x0042,
    0x0043,
    0x0044,
    0x0045,
    0x0046,
    0x0047,
    0x0048,
    0x0049,
    0x004A,
    0x004B,
    0x004C,
    0x004D,
    0x004E,
    0x004F,
    0x0050,
    0x0051,
    0x0052,
    0x0053,
    0x0054,
    0x0055,
    0x0056,
    0x0057,
    0x0058,
    0x0059,
    0x005A,
    0x005B,
    0x005C,
    0x005D,
    0x005E,
    0x005F,
    0x0060,
    0x0061,
    0x0062,
    0x0063,
    0x0064,
    0x0065,
    0x0066,
    0x0067,
    0x0068,
    0x0069,
    0x006A,
    0x006B,
    0x006C,
    0x006D,
    0x006E,
    0x006F,
    0x0070,
    0x0071,
    0x0072,
    0x0073,
    0x0074,
    0x0075,
    0x0076,
    0x0077,
    // 0x7F: house
    0x0078,
    0x0079,
    0x007A,
    0x007B,
    0x007C,
    0x007D,
    0x007E,
    0x2302,
    // 0x80: accented letters
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    // 0x98: letters, currency signs
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0: shades and box drawing
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    // 0xD8: box drawing and blocks
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0: Greek letters and mathematics
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    // 0xF8: degree, dots, root, superscripts, square, no-break space
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

std::unordered_map<char32_t, std::uint8_t> make_reverse_table() {
  std::unordered_map<char32_t, std::uint8_t> codes;
  for (int code = 255; code >= 1; --code) {
    codes[unicode_glyphs[code]] = static_cast<std::uint8_t>(code);
  }
  // Typed control characters and blanks keep their own codes.
  for (int code = 0; code < 0x20; ++code) {
    codes[static_cast<char32_t>(code)] = static_cast<std::uint8_t>(code);
  }
  codes[0x20] = 0x20;
  codes[0x7F] = 0x7F;
  return codes;
}

// Plain ASCII for the codes 0x80 to 0xAF: the letter without its accent,
// the nearest sign otherwise.
constexpr std::string_view ascii_of_accented = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";

}  // namespace

char ascii_stand_in_of_code_page_437(std::uint8_t code) {
  if (code == 0) {
    return ' ';
  }
  if (code >= 0x20 && code < 0x7F) {
    return static_cast<char>(code);
  }
  if (code >= 0x80 && code < 0xB0) {
    return ascii_of_accented[code - 0x80];
  }
  if (code == 0xB3 || code == 0xBA) {
    return '|';
  }
  if (code == 0xC4 || code == 0xCD) {
    return '-';
  }
  if (code >= 0xB0 && code <= 0xB2) {
    return '#';
  }
  if (code >= 0xDB && code <= 0xDF) {
    return '#';
  }
  if (code > 0xB3 && code < 0xDB) {
    return '+';
  }
  if (code == 0xE1) {
    return 's';
  }
  if (code == 0xFF) {
    return ' ';
  }
  return '?';
}

char32_t unicode_of_code_page_437(std::uint8_t code) { return unicode_glyphs[code]; }

std::optional<std::uint8_t> code_page_437_of_unicode(char32_t character) {
  static const std::unordered_map<char32_t, std::uint8_t> codes = make_reverse_table();
  auto found = codes.find(character);
  if (found == codes.end()) {
    return std::nullopt;
  }
  return found->second;
}

void append_utf8(std::string& text, char32_t character) {
  auto put = [&text](unsigned value) { text.push_back(static_cast<char>(value)); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    put(0xC0 | (character >> 6));
    put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    put(0xE0 | (character >> 12));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  } else {
    put(0xF0 | (character >> 18));
    put(0x80 | ((character >> 12) & 0x3F));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  }
}

std::string utf8_of_code_page_437(const std::string& bytes) {
  std::string text;
  for (char byte : bytes) {
    append_utf8(text, unicode_of_code_page_437(static_cast<std::uint8_t>(byte)));
  }
  return text;
}

}  // namespace dos
