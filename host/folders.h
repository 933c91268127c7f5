#pragma once

// Folders as the programs find them at their start: plain POSIX calls, which
// cost a program starting in a terminal less than the library's paths.

#include <string>
#include <vector>

namespace host {

// The process's working folder; empty when it cannot be read (it was
// removed, for example).
std::string working_folder();

// `path` made absolute, with its links, "." and ".." resolved as far as it
// exists; the part that does not exist is kept as written, made normal.
std::string resolved_path(const std::string& path);

// The names a folder holds, without "." and "..", in the folder's order;
// none when it cannot be listed.
std::vector<std::string> folder_entry_names(const std::string& folder);

// Whether `path` names an entry of its folder, of any kind (a link that
// leads nowhere too).
bool entry_exists(const std::string& path);

}  // namespace host
