// One way to run any of the programs in a test: a fresh headless console
// over a fresh temporary folder, the files put there first, the keys typed,
// and what is left afterwards (the screen, the folder's files, the exit
// code) handed back for the test to compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/platform/headless.h"

namespace test_support {

// A key press of the script: the characters of `characters` typed one after
// another, or, with no characters, a key without one (`scan_code`). The
// first arrives once the keyboard has been polled `at_poll` times in all (0:
// at once), the rest follow immediately.
struct ScriptedKeys {
  std::string characters;
  int scan_code = 0;
  std::uint64_t at_poll = 0;
};
ScriptedKeys typed(std::string characters, std::uint64_t at_poll = 0);
ScriptedKeys pressed(int scan_code, std::uint64_t at_poll = 0);

// Files by their name in the program's folder, with their bytes.
using Files = std::map<std::string, std::string>;

struct RunSettings {
  dos::HeadlessPrinter printer = dos::HeadlessPrinter::captured;
  std::size_t memory_bytes = 560 * 1024;
};

struct ProgramRun {
  // The 25 screen rows as UTF-8 text, 80 columns each.
  std::vector<std::string> screen_rows;
  // The screen as UTF-8 rows without trailing blanks, each ending in "\n",
  // trailing empty rows left out: what a piped run prints at its end.
  std::string screen_text;
  // Every file in the folder afterwards, those of subfolders by their
  // relative path.
  Files files;
  int exit_code = 0;
  bool input_ended = false;  // the program waited for a key after the script
  std::string printer_bytes;
};

// Runs `program` in a folder that is drive D:'s root and the current
// directory, so that the DOS names the program sees never depend on where
// the host keeps temporary folders.
ProgramRun run_program(const std::function<void()>& program, const std::vector<ScriptedKeys>& keys, const Files& files,
                       const RunSettings& settings = {});

// The lines of a text file without their line ends: a golden screen.
std::vector<std::string> read_lines(const std::string& host_path);

}  // namespace test_support
