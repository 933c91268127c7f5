// Any bytes as a stored screen image: drawing it never moves the cursor or
// changes the text attribute; an image that is not one leaves the screen as
// it was, and a drawn one leaves row 1 blank.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/console.h"
#include "console/platform/headless.h"
#include "fuzz/fuzz_check.h"
#include "quilldex/screen_images.h"

namespace {

using fuzzing::require;

bool is_stored_image(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'S' && bytes[1] == 3;
}

bool top_row_blank() {
  auto memory = dos::video_memory();
  for (int column = 0; column < dos::screen_columns; ++column) {
    if (memory[static_cast<std::size_t>(column) * 2] != ' ') {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  dos::HeadlessConsole console;
  // Something to overwrite, and a cursor and attribute away from the start.
  dos::set_text_attribute(0x1E);
  for (int row = 1; row < dos::screen_rows; ++row) {
    dos::console_print("row %d\r\n", row);
  }
  dos::move_cursor(17, 9);
  const auto memory = dos::video_memory();
  const std::vector<std::uint8_t> before(memory.begin(), memory.end());

  quilldex::ShowScreenImage(bytes);

  require(dos::cursor_column() == 17 && dos::cursor_row() == 9, "drawing does not move the cursor");
  require(dos::text_attribute() == 0x1E, "drawing keeps the text attribute");
  const bool unchanged = std::equal(before.begin(), before.end(), memory.begin());
  if (!is_stored_image(bytes)) {
    require(unchanged, "what is not an image is not drawn");
  }
  if (!unchanged) {
    require(top_row_blank(), "a drawn image blanks row 1");
  }
  return 0;
}
