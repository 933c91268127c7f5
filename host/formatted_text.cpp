#include "host/formatted_text.h"

#include <cstdio>
#include <vector>

namespace host {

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

}  // namespace host
