// The DOS services' part of the program-wide state: the settings, the
// drives and current directories, the open search, the memory in use, the
// open files and the printer. Set by the platform when a program starts; a
// headless console installs a fresh one for every test.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/dos/directories.h"
#include "console/dos/platform_settings.h"

namespace dos {

class PrinterCapture;
// The DOS_LPT1 setting as parsed at start, and the connection that a
// network printer's readiness check opened.
struct PrinterSetup;

struct DirectorySearch {
  std::vector<FoundEntry> matches;
  std::size_t next = 0;
};

struct DosState {
  DosState();
  ~DosState();

  PlatformSettings settings;
  char current_drive = 'C';
  // Per drive, the host names of the directories below its root: held as
  // host names so that aliases changing with the folder cannot move it.
  std::map<char, std::vector<std::string>> current_directories;
  DirectorySearch search;
  std::size_t memory_in_use = 0;
  // What the open files still hold in their buffers goes out when the
  // program ends, as DOS writes a program's files when it exits.
  std::map<const void*, std::function<void()>> open_file_flushers;
  std::unique_ptr<PrinterSetup> printer;
  // Takes the printer's bytes when no printer is set; nullptr for none.
  PrinterCapture* printer_capture = nullptr;
  // Told of each step of file work, so that the screen is shown when due.
  std::function<void()> work_done = [] {};
};

namespace detail {
// Set when the platform is installed; read on every file access.
inline constinit DosState* installed_dos = nullptr;
}  // namespace detail

inline DosState& dos_state() { return *detail::installed_dos; }
inline bool dos_installed() { return detail::installed_dos != nullptr; }

// Keeps a file's flush known to the platform while the file is open.
void register_open_file(const void* file, std::function<void()> flush);
void unregister_open_file(const void* file);
// Sets the drives and the current directory from the settings.
void start_file_system(DosState& state);

}  // namespace dos
