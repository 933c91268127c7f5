// The terminal descriptions this machine's terminfo database holds, each
// loaded by the terminfo library, for tests that compare what the console
// reads with the library.
#pragma once

#include <gtest/gtest.h>
#include <term.h>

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

// Calls `compare` with the name of each installed description the library
// loads and the library's reading of it; gives how many it loaded.
template <typename Compare>
int compare_with_each_loaded_description(Compare compare) {
  int loaded = 0;
  for (const std::string& type : installed_terminal_types()) {
    int found = 0;
    if (setupterm(type.c_str(), -1, &found) != 0 || found != 1) {
      continue;
    }
    SCOPED_TRACE(type);
    compare(type, static_cast<const TERMTYPE&>(cur_term->type));
    del_curterm(cur_term);
    ++loaded;
  }
  return loaded;
}

}  // namespace console_tests
