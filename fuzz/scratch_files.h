// The programs read their files through the DOS services, so a fuzz target
// writes each input as a file into a directory of its own and runs the
// parser on a headless console whose start directory that is. One directory
// serves a whole fuzzing process; it is removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "console/dos/platform_settings.h"

namespace fuzzing {

const std::filesystem::path& scratch_directory();

// Replaces the file `name` in the scratch directory with `bytes`.
void write_scratch_file(const std::string& name, std::span<const std::uint8_t> bytes);
std::string read_scratch_file(const std::string& name);
void remove_scratch_file(const std::string& name);

// Settings of a headless console that starts in the scratch directory, with
// keyboard polls that cost nothing.
dos::PlatformSettings scratch_settings();
// The same settings with drive C: at `root`, started there.
dos::PlatformSettings drive_c_settings(const std::filesystem::path& root);

}  // namespace fuzzing
