// The path entry screen: the source directory of the tables and the
// destination directory of the text file, edited, brought into one form and
// proved to be directories that can be entered.
#pragma once

#include <string>
#include <string_view>

namespace quilldex {

struct Quilldex;

// The canonical forms: a blank entry stands for the start directory (the
// source) or for the source (the destination); every path ends in "\" and
// is in capitals.
std::string NormalizeSourcePath(std::string_view entered, std::string_view start_directory);
std::string NormalizeDestinationPath(std::string_view entered, std::string_view normalized_source);

// Repeats the entry of SourcePath and DestinationPath until both pass
// (yields 0) or the user leaves with Esc or Ctrl-Q (yields 252). The paths
// keep their normalized form for the next entry.
int EnterPaths(Quilldex& program);

}  // namespace quilldex
