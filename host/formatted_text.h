#pragma once

// printf-style formatting into a string.

#include <cstdarg>
#include <string>

namespace host {

std::string format_arguments(const char* format, std::va_list arguments);

}  // namespace host
