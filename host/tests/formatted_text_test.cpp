#include "host/formatted_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string formatted(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = host::format_arguments(format, arguments);
  va_end(arguments);
  return text;
}

// As the C library formats it, for formats of two texts.
std::string as_printf(const char* format, const char* first, const char* second) {
  char text[256];
  const int length = std::snprintf(text, sizeof text, format, first, second);
  return std::string(text, static_cast<std::size_t>(length));
}

TEST(FormattedText, FormatsTextsAsTheCLibraryDoes) {
  const char* const formats[] = {"",       "plain\r\n", "%s\r\n", "%s%s",      " %s and %s ",
                                 "%%s %s", "100%%",     "%%%s%%", "%5s|%-4s|", "%.2s%s"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    EXPECT_EQ(formatted(format, "Abilene, TX", "x"), as_printf(format, "Abilene, TX", "x"));
  }
}

TEST(FormattedText, FormatsNumbers) {
  EXPECT_EQ(formatted("City Number  %d\n\r", 234), "City Number  234\n\r");
  EXPECT_EQ(formatted("%s %3d%%", "at", 7), "at   7%");
}

}  // namespace
