// Any bytes as host file names and a DOS path. The bytes after the first
// zero byte, split at "/", are made files of a folder NAMES of their own;
// the bytes before it are a path resolved on drive C:, whose root holds
// NAMES and a few folders of long, lower-case and look-alike names. Every
// host name gets one valid 8.3 name of its own that leads back to it; a path
// that resolves leads to an entry that is there, and its DOS form resolves
// to the same place.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "console/dos/dos_paths.h"
#include "console/platform/headless.h"
#include "console/platform/platform_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"

namespace {

using fuzzing::require;
namespace fs = std::filesystem;

constexpr std::size_t most_names = 32;

const fs::path& drive_root() {
  static const fs::path root = [] {
    const fs::path path = fuzzing::scratch_directory() / "drive";
    for (const char* folder : {"Long Folder Name", "lower", "LOWER.D", "a.b.c", "data base", "x~1", "names"}) {
      fs::create_directories(path / folder);
    }
    for (const char* file : {"lower/Table.dbf", "lower/table.DBF1", "Long Folder Name/LONGNAME.TEXT",
                             "Long Folder Name/longname.text2", "data base/.hidden", "data base/a b.prn"}) {
      std::ofstream{path / file} << "x";
    }
    return path;
  }();
  return root;
}

// The names a host folder can hold: no "/", no zero byte, not "." or "..".
std::set<std::string> host_names_in(std::string_view text) {
  std::set<std::string> names;
  std::size_t start = 0;
  while (start <= text.size() && names.size() < most_names) {
    std::size_t end = std::min(text.find('/', start), text.size());
    std::string name(text.substr(start, end - start));
    if (!name.empty() && name != "." && name != ".." && name.size() <= 255 && name.find('\0') == std::string::npos) {
      names.insert(name);
    }
    start = end + 1;
  }
  return names;
}

void make_names(const std::set<std::string>& names) {
  const fs::path folder = drive_root() / "names";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directory(folder);
  for (const std::string& name : names) {
    std::ofstream{folder / name};
  }
}

void check_short_names(const dos::DosState& state, const std::set<std::string>& names) {
  const auto entries = dos::list_directory((drive_root() / "names").string());
  require(entries.size() == names.size(), "every host name is listed once");
  std::set<std::string> short_names;
  for (const dos::DosDirectoryEntry& entry : entries) {
    require(names.count(entry.host_name) == 1, "a listed name is a host name");
    require(dos::is_valid_short_name(entry.dos_name), "a short name is a valid 8.3 name");
    require(short_names.insert(entry.dos_name).second, "no two host names share a short name");
    const dos::ResolvedPath path =
        dos::resolve_dos_path(state, "C:\\NAMES\\" + entry.dos_name, dos::LastComponent::must_exist);
    require(path.result == 0 && path.host_components.back() == entry.host_name, "a short name leads to its file");
  }
}

void check_path(const dos::DosState& state, std::string_view path) {
  const dos::ResolvedPath existing = dos::resolve_dos_path(state, path, dos::LastComponent::must_exist);
  const dos::ResolvedPath new_one = dos::resolve_dos_path(state, path, dos::LastComponent::may_be_new);
  if (existing.result == 0) {
    struct stat status {};
    require(::lstat(existing.host_path.c_str(), &status) == 0, "a path that resolves leads to an entry");
    require(new_one.result == 0 && new_one.host_path == existing.host_path, "an entry there is no new one");
    const std::string dos_form = "C:" + dos::dos_directory_of(drive_root().string(), existing.host_components);
    const dos::ResolvedPath again = dos::resolve_dos_path(state, dos_form, dos::LastComponent::must_exist);
    require(again.result == 0 && again.host_path == existing.host_path, "the DOS form resolves to the same place");
  }
  if (new_one.result == 0) {
    std::error_code error;
    require(fs::is_directory(fs::path(new_one.host_path).parent_path(), error) || new_one.host_components.empty(),
            "a new entry's folder is there");
  } else {
    require(existing.result != 0, "what is there may also be new");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = std::min(input.find('\0'), input.size());
  const std::set<std::string> names = host_names_in(zero < input.size() ? input.substr(zero + 1) : "");
  make_names(names);
  dos::HeadlessConsole console(fuzzing::drive_c_settings(drive_root()));
  console.run([&] {
    const dos::DosState& state = dos::dos_state();
    check_short_names(state, names);
    check_path(state, input.substr(0, zero));
  });
  return 0;
}
