// printf-style formatting into a string, for the console's and the text
// streams' print.
#pragma once

#include <cstdarg>
#include <string>

namespace dos {

std::string format_arguments(const char* format, std::va_list arguments);

}  // namespace dos
