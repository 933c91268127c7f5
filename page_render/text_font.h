#pragma once

// The font the pages are printed in: a monospaced font that has every
// character of code page 437, found through fontconfig (DejaVu Sans Mono
// when it is installed).

#include <cairo.h>

#include <string>

namespace page_render {

// A new reference to the font, or nullptr with `error` saying why. The font
// is looked for once a process (again only after a search that failed).
cairo_font_face_t* find_text_font(std::string& error);
// Drops the font found, for release_font_caches.
void forget_text_font();

// The width of the font's characters, in ems.
inline constexpr double text_font_advance = 0.6;

}  // namespace page_render
