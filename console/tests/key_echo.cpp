// Shows all 256 code page 437 glyphs in eight rows of 32 and, below them,
// the code of every key read; Esc twice in a row ends it with exit code 5,
// "~" with exit code 0.
#include <cstdio>

#include "console/console.h"
#include "console/platform.h"
#include "console/system_services.h"

namespace {

void show_code_page() {
  auto memory = dos::video_memory();
  for (int code = 0; code < 256; ++code) {
    int row = 2 + code / 32;
    int column = 1 + code % 32;
    std::size_t offset = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
    memory[offset] = static_cast<std::uint8_t>(code);
    memory[offset + 1] = static_cast<std::uint8_t>(code == 0 ? 0x07 : 0x1E);
  }
}

void echo_keys() {
  dos::set_window(1, 1, 80, 25);
  dos::clear_window();
  dos::console_print("Key codes:");
  show_code_page();
  dos::set_window(1, 11, 80, 25);
  int previous = -1;
  for (;;) {
    int key = dos::read_key();
    dos::console_print(" %d", key);
    if (key == 27 && previous == 27) {
      dos::console_print("\r\nbye");
      dos::exit_program(5);
    }
    if (key == '~') {
      dos::exit_program(0);
    }
    previous = key;
  }
}

}  // namespace

int main() { dos::run_dos_program(echo_keys); }
