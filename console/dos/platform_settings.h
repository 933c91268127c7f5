// The platform settings: where the drives, the printer and the memory
// budget come from. Read from DOS_* environment variables by the programs;
// tests fill them in directly.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dos {

struct PlatformSettings {
  // Host directory of each drive letter ('A' to 'Z'); C: is "/" unless set.
  std::map<char, std::string> drive_directories = {{'C', "/"}};
  // Host directory that is current at start; the working directory if empty.
  std::string start_directory;
  // The first parallel printer as print_path reads it: a file path,
  // "|COMMAND", "tcp:HOST:PORT", "pdf:..." or "png:...".
  // Empty: no printer (in the headless console the bytes are captured).
  std::string lpt1;
  // How long the printer may take no byte before its job fails.
  std::chrono::milliseconds printer_write_deadline{10000};
  std::size_t memory_bytes = 560 * 1024;
  // File names are the host's paths, as a command's arguments give them:
  // no drive letters and no 8.3 names. Set for a run as a command.
  bool names_are_host_paths = false;
  int poll_cost_us = 40;
};

// The value of an environment variable, nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct SettingsReading {
  PlatformSettings settings;
  // One line for each setting whose value cannot be used, naming the
  // setting, the value and what is allowed.
  std::vector<std::string> problems;
};

// DOS_DRIVE_<LETTER>, DOS_LPT1, DOS_PRINTER_TIMEOUT_S, DOS_MEMORY, DOS_POLL_US.
SettingsReading read_settings(const EnvironmentLookup& lookup);
SettingsReading read_settings_from_environment();

}  // namespace dos
