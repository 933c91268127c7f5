// The converter as a command of a script: the tables named on the command
// line are converted one after another, each to the same bytes the screens
// would write, with no screen shown.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilldex {

// The exit code of a command line that names no table, misuses -o or
// gives another option.
inline constexpr int usage_exit_code = 64;

struct ConversionRequest {
  std::vector<std::string> Tables;  // host paths
  std::string Folder;               // of the .PRN files; empty: beside each table
};

// The request of `quilldex TABLE.DBF... [-o FOLDER]`, arguments after the
// program's name; nothing when they do not make one.
std::optional<ConversionRequest> ReadConversionRequest(std::span<const std::string_view> arguments);

// The .PRN file of a table: in `folder`, or beside the table when it is
// empty; named as the screens name it, the table's name up to its first "."
// and "PRN".
std::string OutputPathFor(std::string_view folder, std::string_view table);

// Converts every table of the request, going on after a failure, and ends
// the program: one line on standard error for each failure, with its code
// and text, and the first failure's code as the exit code (0 when every
// table converted).
[[noreturn]] void ConvertTables(const ConversionRequest& request);

}  // namespace quilldex
