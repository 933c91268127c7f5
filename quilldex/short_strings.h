// The strings of the converter have a greatest length, as on DOS: whatever
// would pass it is cut without notice, and an insertion into a full string
// loses the characters pushed past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilldex {

inline constexpr std::size_t path_length = 60;        // paths and file names
inline constexpr std::size_t table_name_length = 64;  // a table's name
inline constexpr std::size_t string_length = 255;     // every other string

inline std::string CutTo(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

inline void Append(std::string& text, std::string_view addition, std::size_t limit) {
  if (text.size() < limit) {
    text.append(addition.substr(0, limit - text.size()));
  }
}

inline void Insert(std::string& text, std::size_t position, std::string_view insertion, std::size_t limit) {
  std::string inserted = text.substr(0, position);
  inserted.append(insertion);
  inserted.append(text, position);
  text = CutTo(inserted, limit);
}

struct CapitalLetter {
  std::uint8_t small = 0;
  std::uint8_t capital = 0;
};

// The code page 437 letters with diacritics that have a capital form.
inline constexpr CapitalLetter code_page_capitals[] = {
    {0x84, 0x8E},  // a umlaut
    {0x94, 0x99},  // o umlaut
    {0x81, 0x9A},  // u umlaut
    {0xA4, 0xA5},  // n tilde
    {0x82, 0x90},  // e acute
    {0x86, 0x8F},  // a ring
    {0x87, 0x80},  // c cedilla
    {0x91, 0x92},  // ae
};

// The capital of a character; a code without one comes back unchanged.
constexpr std::uint8_t UpCaseChar(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') {
    return static_cast<std::uint8_t>(character - 'a' + 'A');
  }
  for (const CapitalLetter& letter : code_page_capitals) {
    if (letter.small == character) {
      return letter.capital;
    }
  }
  return character;
}

inline std::string UpCaseText(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    character = static_cast<char>(UpCaseChar(static_cast<std::uint8_t>(character)));
  }
  return upper;
}

}  // namespace quilldex
