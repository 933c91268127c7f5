// The converter's full screens, each held as an encoded image of character
// cells and drawn in one pass straight into the video memory.
#pragma once

#include <cstdint>
#include <span>

namespace quilldex {

using EncodedScreen = std::span<const std::uint8_t>;

extern const EncodedScreen HelpImage;
extern const EncodedScreen PathEntryImage;
extern const EncodedScreen ErrorImage;
extern const EncodedScreen FinishedImage;
extern const EncodedScreen FinalImage;

// Places a full-screen image on rows 2 to 25 and blanks row 1. An image
// without the signature "S" and format 3 is not drawn. The cursor and the
// current attribute are left as they were.
void ShowScreenImage(EncodedScreen image);

}  // namespace quilldex
