#include "page_render/text_font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <mutex>

#include "charset/code_page_437.h"

namespace page_render {
namespace {

constexpr const char* preferred_family = "DejaVu Sans Mono";

FcCharSet* code_page_437_characters() {
  FcCharSet* characters = FcCharSetCreate();
  for (int code = 0; code < 256; ++code) {
    FcCharSetAddChar(characters, dos::unicode_of_code_page_437(static_cast<std::uint8_t>(code)));
  }
  return characters;
}

bool has_every_character(FcPattern* font, const FcCharSet* needed) {
  int spacing = 0;
  FcCharSet* characters = nullptr;
  return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO &&
         FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
         FcCharSetIsSubset(needed, characters);
}

cairo_font_face_t* first_fitting_font(FcPattern* request, const FcCharSet* needed) {
  FcResult result = FcResultNoMatch;
  FcFontSet* candidates = FcFontSort(nullptr, request, FcFalse, nullptr, &result);
  if (candidates == nullptr) {
    return nullptr;
  }
  cairo_font_face_t* face = nullptr;
  for (int index = 0; index < candidates->nfont && face == nullptr; ++index) {
    if (!has_every_character(candidates->fonts[index], needed)) {
      continue;
    }
    FcPattern* prepared = FcFontRenderPrepare(nullptr, request, candidates->fonts[index]);
    face = cairo_ft_font_face_create_for_pattern(prepared);
    FcPatternDestroy(prepared);
  }
  FcFontSetDestroy(candidates);
  return face;
}

cairo_font_face_t* search_text_font(std::string& error) {
  if (!FcInit()) {
    error = "cannot read the font configuration";
    return nullptr;
  }
  FcCharSet* needed = code_page_437_characters();
  FcPattern* request = FcPatternCreate();
  FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(preferred_family));
  FcPatternAddInteger(request, FC_SPACING, FC_MONO);
  FcPatternAddCharSet(request, FC_CHARSET, needed);
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  cairo_font_face_t* face = first_fitting_font(request, needed);
  FcPatternDestroy(request);
  FcCharSetDestroy(needed);
  if (face == nullptr) {
    error = "no monospaced font with the code page 437 characters (install fonts-dejavu-core)";
  }
  return face;
}

// Jobs may start on more than one thread (a job that ends when its bytes
// stop ends on a timer's thread).
struct FoundFont {
  std::mutex mutex;
  cairo_font_face_t* face = nullptr;
};

FoundFont& found_font() {
  static FoundFont found;
  return found;
}

}  // namespace

cairo_font_face_t* find_text_font(std::string& error) {
  FoundFont& found = found_font();
  std::lock_guard lock(found.mutex);
  if (found.face == nullptr) {
    found.face = search_text_font(error);
  }
  return found.face == nullptr ? nullptr : cairo_font_face_reference(found.face);
}

void forget_text_font() {
  FoundFont& found = found_font();
  std::lock_guard lock(found.mutex);
  if (found.face != nullptr) {
    cairo_font_face_destroy(found.face);
  }
  found.face = nullptr;
}

}  // namespace page_render
