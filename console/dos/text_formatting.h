// Text made for the console and the text files: printf-style formatting
// into a string, and the line ends that text files hold on disk.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace dos {

std::string format_arguments(const char* format, std::va_list arguments);
// Appends `text` to `bytes` with each LF written as CR LF.
void append_with_dos_line_ends(std::string& bytes, std::string_view text);

}  // namespace dos
