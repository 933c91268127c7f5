// Helpers of the converter's tests: a fresh host directory, tables built
// byte by byte, and the screen read back as rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/platform/headless.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace quilldex_test {

using test_support::TemporaryDirectory;

// Settings with drive D: on the directory, which is also the current
// directory at start (D:\); C: stays the host's root.
dos::PlatformSettings SettingsIn(const TemporaryDirectory& directory);

// The whole program run with the keys typed at once, in a folder holding
// `files` that is drive D:, its current directory.
test_support::ProgramRun RunQuilldexWith(const std::string& keys, const test_support::Files& files = {});

struct FieldSpec {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// A dBASE III table: version byte, last update 1994-06-15, the records
// (each a deletion flag and the fields' bytes), the end mark 0x1A. A
// record count of -1 counts the records given.
std::string DbaseIIITable(const std::vector<FieldSpec>& fields, const std::vector<std::string>& records,
                          std::uint8_t version = 3, std::int32_t record_count = -1);
// A dBASE II table with its 521-byte header.
std::string DbaseIITable(const std::vector<FieldSpec>& fields, const std::vector<std::string>& records);

// The 25 rows of the screen as UTF-8 text, 80 columns each.
std::vector<std::string> ScreenRows(const dos::HeadlessConsole& console);
// `count` columns of a UTF-8 screen row from column `first` (counted from 1).
std::string Columns(const std::string& row_text, int first, int count);

// A file of the test sources (screens, real tables), read whole.
std::string ReadSourceFile(const std::string& relative);
// Lines of a text file of the test sources, without their line ends.
std::vector<std::string> ReadSourceLines(const std::string& relative);

}  // namespace quilldex_test
