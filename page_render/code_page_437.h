#pragma once

// The printer's PC-8 character set: code page 437.

#include <cstdint>
#include <string>

namespace page_render {

// The Unicode character drawn for a code: the symbols of codes 1 to 31 and
// 127 too, which a printer shows only in transparent print data.
char32_t code_page_437_character(std::uint8_t code);

void append_utf8(std::string& text, char32_t character);

}  // namespace page_render
