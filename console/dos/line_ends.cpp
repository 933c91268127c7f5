#include "console/dos/line_ends.h"

namespace dos {

void append_with_dos_line_ends(std::string& bytes, std::string_view text) {
  for (char character : text) {
    if (character == '\n') {
      bytes.push_back('\r');
    }
    bytes.push_back(character);
  }
}

}  // namespace dos
