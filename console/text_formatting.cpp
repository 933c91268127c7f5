#include "console/text_formatting.h"

#include <cstdio>
#include <vector>

namespace dos {

std::string format_arguments(const char* format, std::va_list arguments) {
  std::va_list measuring;
  va_copy(measuring, arguments);
  int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length <= 0) {
    return {};
  }
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  return std::string(text.data(), static_cast<std::size_t>(length));
}

void append_with_dos_line_ends(std::string& bytes, std::string_view text) {
  for (char character : text) {
    if (character == '\n') {
      bytes.push_back('\r');
    }
    bytes.push_back(character);
  }
}

}  // namespace dos
