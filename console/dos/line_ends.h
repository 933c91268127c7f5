// The line ends that text files hold on disk.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Appends `text` to `bytes` with each LF written as CR LF.
void append_with_dos_line_ends(std::string& bytes, std::string_view text);

}  // namespace dos
