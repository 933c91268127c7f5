// Replacing a whole DOS file so that it is never lost (host/'s whole-file
// replace): a crash or a power loss at any moment leaves either the old file
// or the new one, whole.
#pragma once

#include <string_view>

namespace dos {

// Puts `text` in the place of the DOS file `name`, each LF written as CR LF,
// as a text stream writes it. The user's own links are followed as the
// kernel follows them. Yields 0, 5 for a file the user may not write, a
// directory, a file that is not a regular one, one that the rule for shared
// folders refuses or a folder that takes no new file, 101 when the data does
// not reach the disk, or another DOS result number; on failure the old file
// is as it was and no temporary file is left.
int replace_text_file(std::string_view name, std::string_view text);

}  // namespace dos
