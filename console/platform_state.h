// The program-wide state of the platform: the screen, the keyboard, the
// drives and open searches, the memory budget. One instance per program run;
// a headless console installs a fresh one for every test.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/console_backend.h"
#include "console/directories.h"
#include "console/key_decoder.h"
#include "console/platform_settings.h"
#include "console/screen_image.h"
#include "print_path/printer_connection.h"

namespace dos {

struct DirectorySearch {
  std::vector<FoundEntry> matches;
  std::size_t next = 0;
};

// While the program works without looking at the keyboard, the screen is
// shown this often; a screen made within this time after a key is never
// shown half made.
inline constexpr std::chrono::milliseconds redraw_interval{100};

struct PlatformState {
  PlatformSettings settings;
  std::unique_ptr<ConsoleBackend> backend;

  ScreenImage screen = blank_screen();
  TextWindow window;
  int cursor_column = 1;  // window-relative
  int cursor_row = 1;
  std::uint8_t attribute = 0x07;
  std::uint16_t cursor_shape = 0x0607;
  int pending_scan_code = -1;       // the second half of an extended key
  std::optional<DosKey> lookahead;  // a key seen by key_pending, not yet read
  long long paid_polls = 0;         // polls answered "no key" without the backend
  // Written at the cursor, not yet placed: the first held_length bytes.
  std::array<char, 16 * 1024> held_text;
  std::size_t held_length = 0;

  char current_drive = 'C';
  // Per drive, the host names of the directories below its root: held as
  // host names so that aliases changing with the folder cannot move it.
  std::map<char, std::vector<std::string>> current_directories;
  DirectorySearch search;
  std::size_t memory_in_use = 0;
  // What the open files still hold in their buffers goes out when the
  // program ends, as DOS writes a program's files when it exits.
  std::map<const void*, std::function<void()>> open_file_flushers;
  // The connection that a network printer's readiness check opened, kept
  // for the job that follows, so that the printer sees no empty job.
  std::unique_ptr<print_path::PrinterConnection> kept_printer_connection;
  // settings.lpt1 as parsed at start.
  std::variant<print_path::PrinterTarget, print_path::SettingError> printer_target;

  // The clock is read every so many steps of work.
  std::chrono::steady_clock::time_point redraw_due{};
  int work_calls_since_clock = 0;
};

inline constexpr int work_calls_per_clock_reading = 64;

// Reads the clock and shows the screen when it is due.
void present_if_due(PlatformState& state);

// Counts a step of work done without looking at the keyboard (a console
// write, a file read or write) and shows the screen when it is due.
inline void note_work(PlatformState& state) {
  if (++state.work_calls_since_clock >= work_calls_per_clock_reading) {
    present_if_due(state);
  }
}

// Keeps a file's flush known to the platform while the file is open.
void register_open_file(const void* file, std::function<void()> flush);
void unregister_open_file(const void* file);

namespace detail {
// Set by install_platform; read on every console write and file access.
inline constinit std::unique_ptr<PlatformState> installed_platform;
}  // namespace detail

inline PlatformState& platform() { return *detail::installed_platform; }
inline bool platform_installed() { return detail::installed_platform != nullptr; }
// Replaces the platform state; yields the one that was there.
std::unique_ptr<PlatformState> install_platform(std::unique_ptr<PlatformState> state);
// The screen as the user is to see it: the text the console still holds
// back is placed, and the window-relative cursor put in, in screen terms.
ScreenImage& up_to_date_screen(PlatformState& state);
// Sets the drives and the current directory from the settings.
void start_file_system(PlatformState& state);

}  // namespace dos
