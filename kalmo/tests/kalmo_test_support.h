// A fresh headless console over a temporary directory of its own for every
// test, and the menu files written and read as a DOS program sees them.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/dos/platform_settings.h"
#include "console/platform/headless.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace kalmo_test {

inline constexpr int menu_file_lines = 1041;
// Polls of one wait on a page, two key tests each.
inline constexpr std::uint64_t page_wait_key_tests = 7 * 32222 * 2;
inline constexpr std::uint64_t info_wait_key_tests = 9 * 32222 * 2;
inline constexpr std::uint64_t prompt_position_key_tests = 222 * 2;

// The 1,041 lines of the default menu file, without line ends.
std::vector<std::string> default_menu_lines();
// Lines joined with CR LF, as a DOS text file holds them.
std::string dos_text(const std::vector<std::string>& lines);
// The nine command lines of entry `entry` as "PROGRAM.BAT" holds them.
std::string batch_text_of(const std::vector<std::string>& menu_lines, int entry);
// A menu file whose entries can be told apart: entry k is named "Name k" and
// its command lines are "cmd k.1" to "cmd k.9".
std::vector<std::string> numbered_menu_lines();

// A menu file written by hand with only what its user needs: the title
// "Short menu" and two entries, "First" ("first 1" to "first 9") and
// "Second" ("second 1" to "second 9"); 21 lines.
std::vector<std::string> short_menu_lines();

// Runs the menu program with the keys typed at once, over `files`: by
// default the numbered menu as "KALMO.DAT".
test_support::ProgramRun run_kalmo(const std::string& keys,
                                   const test_support::Files& files = {{"KALMO.DAT", dos_text(numbered_menu_lines())}});
// A golden screen of the menu's tests (screens/NAME.txt).
std::vector<std::string> golden_screen(const std::string& name);

// While it lives, files of this process take at most `bytes`: a write past
// that fails as on a full disk.
class FullDisk {
 public:
  explicit FullDisk(std::size_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit earlier_limit_{};
  void (*earlier_handler_)(int) = nullptr;
};

class KalmoTest : public ::testing::Test {
 public:
  KalmoTest();
  ~KalmoTest() override;

  dos::PlatformSettings settings() const;
  std::filesystem::path path_of(const std::string& name) const;
  std::string read_file(const std::string& name) const;
  void write_file(const std::string& name, const std::string& bytes) const;
  bool file_exists(const std::string& name) const;
  // Makes `name` a link to /dev/full: it opens, and every write to it fails.
  void make_full_disk_file(const std::string& name) const;
  // The names in the test's folder, sorted: a save leaves no other file.
  std::vector<std::string> folder_names() const;

  // Replaces the console with a fresh one (the old one goes first: each
  // console puts back the platform that was there before it).
  void restart_console(const dos::PlatformSettings& new_settings);
  void restart_console() { restart_console(settings()); }

  // Runs the whole menu program with the keys queued on `console`.
  dos::ProgramEnd run_menu();
  // The screen rows, without trailing blanks, as UTF-8 text.
  std::string row(int number) const;

  test_support::TemporaryDirectory directory;
  std::unique_ptr<dos::HeadlessConsole> console;
};

}  // namespace kalmo_test
