// The names of the terminal descriptions this machine's terminfo database
// holds, for tests that compare what the console reads with the library.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace console_tests {

inline std::set<std::string> installed_terminal_types() {
  std::set<std::string> types;
  for (const char* folder : {"/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code ignored;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder, ignored)) {
      if (file.is_regular_file(ignored)) {
        types.insert(file.path().filename().string());
      }
    }
  }
  return types;
}

}  // namespace console_tests
