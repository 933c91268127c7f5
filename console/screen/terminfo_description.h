// A terminal's compiled terminfo description, read straight from the
// terminfo database: the standard flags, numbers and strings the console
// reads and all the extended ones (such as "Ss"), by their terminfo names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

// Only what the entry holds: capabilities absent or cancelled in it are
// left out. Names and strings point into `entry` or to the console's own
// names, so a description is moved, never copied.
struct TerminfoDescription {
  TerminfoDescription() = default;
  TerminfoDescription(TerminfoDescription&&) = default;
  TerminfoDescription& operator=(TerminfoDescription&&) = default;
  TerminfoDescription(const TerminfoDescription&) = delete;
  TerminfoDescription& operator=(const TerminfoDescription&) = delete;

  std::vector<char> entry;
  std::vector<std::string_view> flags;  // the flags set
  std::vector<std::pair<std::string_view, int>> numbers;
  std::vector<std::pair<std::string_view, const char*>> strings;  // zero-terminated in `entry`
};

// The description in the bytes of one compiled entry; nothing when they
// are not one. A damaged extended part is left out.
std::optional<TerminfoDescription> parse_terminfo_entry(std::vector<char> entry);

// The entry of the terminal type `type`, searched where terminfo looks:
// $TERMINFO, ~/.terminfo, the folders of $TERMINFO_DIRS, then the system's.
// Nothing when no folder holds a readable entry of that name, or when the
// name could lead out of the folders (a "/" in it, or "." or "..").
std::optional<TerminfoDescription> read_terminfo_description(const std::string& type);

bool has_flag(const TerminfoDescription& description, std::string_view name);
// Negative when the terminal lacks the number.
int number_of(const TerminfoDescription& description, std::string_view name);
// Nothing when the terminal lacks the string.
const char* string_of(const TerminfoDescription& description, std::string_view name);

}  // namespace dos
