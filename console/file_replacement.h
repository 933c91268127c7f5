// Replacing a whole file so that it is never lost: the new content goes into
// a temporary file beside the old one, reaches the disk, and only then takes
// the old file's place in one rename. A crash or a power loss at any moment
// leaves either the old file or the new one, whole.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// A file without write permission bits is read-only even for the superuser,
// as the read-only attribute of DOS was. A file that does not exist is not.
bool is_read_only(const std::string& host_path);

// Puts `text` in the place of the DOS file `name`, each LF written as CR LF,
// as a text stream writes it. When `name` is a symbolic link, the file it
// leads to is replaced in its own folder and the link stays. The new file
// keeps the old one's permission bits, and its owner and group where the
// user may set them. Yields 0, 5 for a read-only file, a directory or a
// folder that takes no new file, 101 when the data does not reach the disk,
// or another DOS result number; on failure the old file is as it was and no
// temporary file is left.
int replace_text_file(std::string_view name, std::string_view text);

}  // namespace dos
