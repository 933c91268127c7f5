// Directories, directory search and files by name, on the drives that the
// settings map to host directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Attribute bits of a directory entry.
namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace attribute

int delete_file(std::string_view name);
// Replaces `to` when it exists: the step that makes a completed save final.
int rename_file(std::string_view from, std::string_view to);

// Drive 0 is the current drive, 1 is A:, 3 is C:. A full path with drive
// letter and colon, ending in "\" only for the root; empty for no drive.
std::string current_directory(int drive);
int change_directory(std::string_view path);

// The host path that a DOS name stands for; `result_code` is 0, or 2 or 3
// (or 15) when the name leads nowhere.
std::string host_path_of(std::string_view name, int& result_code);
// The DOS path ("D:\DATA") of a host folder, through the first drive whose
// directory holds it; empty when no drive does.
std::string dos_path_of_host_folder(const std::string& host_folder);

struct FoundEntry {
  std::string name;  // 8.3 form
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
};
// Wildcard search ("*.DBF", "C:\DATA\*.*"). Attributes 0 finds plain files;
// the hidden, system and directory bits add those entries. Result 0 with
// `found` filled, or 2, 3 or 18 when nothing (more) matches.
int find_first(std::string_view mask, std::uint8_t attributes, FoundEntry& found);
int find_next(FoundEntry& found);

}  // namespace dos
