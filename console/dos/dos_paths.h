// DOS names on a Linux host: drive letters mapped to host directories, host
// names shown in their 8.3 form or as a stable alias, and DOS paths resolved
// to host paths case-insensitively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/dos/dos_state.h"

namespace dos {

struct DosDirectoryEntry {
  std::string host_name;
  std::string dos_name;  // 8.3 form in capitals, or an alias such as LONGNA~1.DBF
};

bool is_valid_short_name(std::string_view name);
// The entries of a host directory ("." and ".." left out) with their DOS
// names, in the order of the DOS names. Aliases are numbered in the order of
// the host names, so they stay the same while the directory does.
std::vector<DosDirectoryEntry> list_directory(const std::string& host_directory);

enum class LastComponent { must_exist, may_be_new };

struct ResolvedPath {
  int result = 0;
  char drive = 'C';
  std::vector<std::string> host_components;  // below the drive's root
  std::string host_path;
};

ResolvedPath resolve_dos_path(const DosState& state, std::string_view path, LastComponent last);

// The DOS form ("\DIR\SUB", empty for the root) of host directories below
// a drive's root.
std::string dos_directory_of(const std::string& drive_root, const std::vector<std::string>& host_components);

}  // namespace dos
