#include "host/formatted_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

// Whether the format's only conversions are "%s" and "%%".
bool converts_only_texts(const char* format) {
  for (const char* percent = std::strchr(format, '%'); percent != nullptr; percent = std::strchr(percent + 2, '%')) {
    if (percent[1] != 's' && percent[1] != '%') {
      return false;
    }
  }
  return true;
}

// Such a format, put together without the C library's formatting, whose
// first use costs a program's start about 20 us.
std::string texts_put_together(const char* format, std::va_list arguments) {
  std::string text;
  for (const char* next = format;;) {
    const char* percent = std::strchr(next, '%');
    if (percent == nullptr) {
      return text.append(next);
    }
    text.append(next, percent);
    if (percent[1] == '%') {
      text += '%';
    } else {
      const char* argument = va_arg(arguments, const char*);
      text.append(argument != nullptr ? argument : "(null)");
    }
    next = percent + 2;
  }
}

}  // namespace

std::string format_arguments(const char* format, std::va_list arguments) {
  if (converts_only_texts(format)) {
    return texts_put_together(format, arguments);
  }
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
