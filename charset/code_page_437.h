// Code page 437, the character set of the PC text screen and of its printers
// (PC-8), and its Unicode glyphs: what a cell shows in a terminal, what a
// typed character means and what a printed page shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dos {

// The glyph of a code: codes 1 to 31 and 127 are the PC's symbols (smileys,
// arrows, card suits), 0 shows as a blank.
char32_t unicode_of_code_page_437(std::uint8_t code);
// The code page 437 code of a Unicode character, when the page has it.
std::optional<std::uint8_t> code_page_437_of_unicode(char32_t character);

void append_utf8(std::string& text, char32_t character);
// The glyph of a code in UTF-8.
void append_utf8_of_code_page_437(std::string& text, std::uint8_t code);
// Code page 437 bytes as UTF-8 text.
std::string utf8_of_code_page_437(const std::string& bytes);

}  // namespace dos
