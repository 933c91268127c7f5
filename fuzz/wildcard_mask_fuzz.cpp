// Any bytes as a wildcard mask (up to the first line feed) and a destination
// folder (the rest), on a drive C: of tables with long, lower-case, hidden
// and read-only names and a folder named like a table. The directory search
// finds valid 8.3 names once each, the same ones for the mask in small
// letters, each found name alone finds itself, and "*.*" finds them all.
// quilldex's picker, given the mask and Enter, chooses the first listed
// table, which is a file the search found, and its output name keeps to the
// length of a path and ends in "PRN" (".PRN" for a table name with an
// extension) when there is room.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/directories.h"
#include "console/dos/dos_paths.h"
#include "console/platform/headless.h"
#include "console/platform/platform_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"
#include "quilldex/file_picker.h"
#include "quilldex/short_strings.h"

namespace {

using fuzzing::require;
namespace fs = std::filesystem;

constexpr std::uint8_t every_entry = dos::attribute::hidden | dos::attribute::system | dos::attribute::directory;

const fs::path& drive_root() {
  static const fs::path root = [] {
    const fs::path path = fuzzing::scratch_directory() / "tables";
    fs::create_directories(path / "SUB.DBF");
    fs::create_directories(path / "data");
    for (const char* file : {"TABLE.DBF", "table2.dbf", "Long Table Name.dbf", ".hidden.dbf", "READONLY.DBF", "NOEXT",
                             "A.B", "data/INNER.DBF", "data/x.dbf"}) {
      std::ofstream{path / file} << "x";
    }
    fs::permissions(path / "READONLY.DBF", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return path;
  }();
  return root;
}

std::vector<dos::FoundEntry> search(std::string_view mask, std::uint8_t attributes) {
  std::vector<dos::FoundEntry> found;
  dos::FoundEntry entry;
  for (int result = dos::find_first(mask, attributes, entry); result == 0; result = dos::find_next(entry)) {
    found.push_back(entry);
    require(found.size() <= 64, "a search ends");
  }
  return found;
}

std::vector<std::string> names_of(const std::vector<dos::FoundEntry>& entries) {
  std::vector<std::string> names;
  for (const dos::FoundEntry& entry : entries) {
    names.push_back(entry.name);
  }
  return names;
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& character : lower) {
    character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  }
  return lower;
}

void check_search(std::string_view mask, std::uint8_t attributes) {
  const std::size_t split = mask.find_last_of("\\/:");
  const std::string directory(split == std::string_view::npos ? std::string_view{} : mask.substr(0, split + 1));
  const std::vector<std::string> found = names_of(search(mask, attributes));
  const std::vector<std::string> all = names_of(search(directory + "*.*", attributes));
  require(names_of(search(lower_case(mask), attributes)) == found, "a mask in small letters finds the same");
  std::set<std::string> seen;
  for (const std::string& name : found) {
    require(dos::is_valid_short_name(name), "a found name is a valid 8.3 name");
    require(seen.insert(name).second, "a name is found once");
    require(std::find(all.begin(), all.end(), name) != all.end(), "*.* finds every name");
    require(names_of(search(directory + name, attributes)) == std::vector<std::string>{name}, "a name finds itself");
  }
}

// The picker lists the plain files, read-only ones too, that the mask,
// without its blanks around it and in capitals, finds, in the order of their
// names; Enter takes the first.
void check_picked_table(std::string_view mask, std::string_view destination) {
  quilldex::PickerState picker;
  quilldex::FatalError error;
  quilldex::SetPickWindow(picker, 30, 10, 50, 24, 2, "Select DBF File");
  const std::string canonical_mask = quilldex::CutTo(std::string(mask), quilldex::path_length);
  const std::string table = quilldex::PickFile(picker, error, canonical_mask);
  std::vector<std::string> listed;
  const std::size_t first_character = canonical_mask.find_first_not_of(' ');
  const std::string trimmed =
      first_character == std::string::npos
          ? ""
          : canonical_mask.substr(first_character, canonical_mask.find_last_not_of(' ') - first_character + 1);
  for (const dos::FoundEntry& entry : search(quilldex::UpCaseText(trimmed), 0)) {
    if ((entry.attributes & dos::attribute::hidden) == 0) {
      listed.push_back(entry.name);
    }
  }
  std::sort(listed.begin(), listed.end());
  require(table.empty() == listed.empty(), "a table is chosen when the mask lists one");
  if (table.empty()) {
    return;
  }
  const dos::ResolvedPath chosen = dos::resolve_dos_path(dos::dos_state(), table, dos::LastComponent::must_exist);
  const dos::ResolvedPath first =
      dos::resolve_dos_path(dos::dos_state(), table.substr(0, table.find_last_of("\\/:") + 1) + listed.front(),
                            dos::LastComponent::must_exist);
  require(chosen.result == 0 && fs::is_regular_file(chosen.host_path), "the chosen table is a file");
  require(first.result == 0 && chosen.host_path == first.host_path, "the chosen table is the first listed");
  const std::string output = quilldex::OutputNameFor(destination, table);
  require(output.size() <= quilldex::path_length, "the output name keeps to a path's length");
  require(output.starts_with(destination.substr(0, quilldex::path_length)), "the output goes to the destination");
  // The output takes the table's name after its last backslash, a drive or
  // a / before it included.
  const std::string name = table.substr(table.find_last_of('\\') + 1);
  const std::size_t dot = name.find('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot + 1);
  if (destination.size() + base.size() + 3 <= quilldex::path_length) {
    require(output.ends_with(dot == std::string::npos ? "PRN" : ".PRN"), "the output name ends in PRN");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = std::min(input.find('\n'), input.size());
  const std::string_view mask = input.substr(0, line_end);
  const std::string_view destination = line_end < input.size() ? input.substr(line_end + 1) : "";
  dos::HeadlessConsole console(fuzzing::drive_c_settings(drive_root()));
  console.type("\r\x1b");  // Enter takes the first table; Esc leaves the box of no files
  const dos::ProgramEnd end = console.run([&] {
    check_search(mask, 0);
    check_search(mask, every_entry);
    check_picked_table(mask, destination);
  });
  require(end.exit_code == 0 && !end.input_ended, "the search and the picker end, and end no program");
  return 0;
}
