#include "console/dos/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

#include "console/dos/dos_paths.h"
#include "console/dos/dos_state.h"
#include "console/dos/host_files.h"
#include "console/dos/result_codes.h"
#include "host/write_permission.h"

namespace dos {
namespace {

bool is_directory(const std::string& host_path) {
  struct stat status {};
  return ::stat(host_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_drive_mapped(const DosState& state, char drive) { return state.settings.drive_directories.contains(drive); }

// A name or pattern in the 11 characters of a directory entry: the base
// padded to 8, the extension to 3, "*" filling its part with "?".
std::string directory_entry_form(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto expand = [](std::string_view part, std::size_t width) {
    std::string expanded;
    for (char character : part) {
      if (expanded.size() == width) {
        break;
      }
      if (character == '*') {
        expanded.resize(width, '?');
        break;
      }
      expanded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
    }
    expanded.resize(width, ' ');
    return expanded;
  };
  return expand(base, 8) + expand(extension, 3);
}

bool matches_pattern(const std::string& name, const std::string& pattern) {
  std::string name_form = directory_entry_form(name);
  std::string pattern_form = directory_entry_form(pattern);
  for (std::size_t index = 0; index < name_form.size(); ++index) {
    if (pattern_form[index] != '?' && pattern_form[index] != name_form[index]) {
      return false;
    }
  }
  return true;
}

std::uint8_t attributes_of(const std::string& host_path, const std::string& host_name, std::uint32_t& size) {
  struct stat status {};
  if (::stat(host_path.c_str(), &status) != 0) {
    return 0;
  }
  std::uint8_t attributes = 0;
  if (S_ISDIR(status.st_mode)) {
    attributes |= attribute::directory;
  } else {
    attributes |= attribute::archive;
    size = static_cast<std::uint32_t>(std::min<off_t>(status.st_size, UINT32_MAX));
  }
  if (host::is_read_only(host_path)) {
    attributes |= attribute::read_only;
  }
  if (host_name.starts_with(".")) {
    attributes |= attribute::hidden;
  }
  return attributes;
}

// Plain files always match; hidden, system and directory entries only when
// the search asks for them.
bool wanted_by_search(std::uint8_t attributes, std::uint8_t search_attributes) {
  constexpr std::uint8_t special = attribute::hidden | attribute::system | attribute::directory;
  return (attributes & special & ~search_attributes) == 0;
}

}  // namespace

int delete_file(std::string_view name) {
  ResolvedPath path = resolve_dos_path(dos_state(), name, LastComponent::must_exist);
  if (path.result != 0) {
    return path.result;
  }
  return ::unlink(path.host_path.c_str()) == 0 ? 0 : dos_result_of_open_error(errno);
}

int rename_file(std::string_view from, std::string_view to) {
  ResolvedPath source = resolve_dos_path(dos_state(), from, LastComponent::must_exist);
  if (source.result != 0) {
    return source.result;
  }
  ResolvedPath target = resolve_dos_path(dos_state(), to, LastComponent::may_be_new);
  if (target.result != 0) {
    return target.result;
  }
  if (source.drive != target.drive) {
    return result::not_same_device;
  }
  return ::rename(source.host_path.c_str(), target.host_path.c_str()) == 0 ? 0 : dos_result_of_open_error(errno);
}

std::string current_directory(int drive) {
  const DosState& state = dos_state();
  char letter = drive == 0 ? state.current_drive : static_cast<char>('A' + drive - 1);
  if (!is_drive_mapped(state, letter)) {
    return {};
  }
  auto current = state.current_directories.find(letter);
  std::string directory = current == state.current_directories.end()
                              ? ""
                              : dos_directory_of(state.settings.drive_directories.at(letter), current->second);
  return std::string(1, letter) + ":" + (directory.empty() ? "\\" : directory);
}

std::string host_path_of(std::string_view name, int& result_code) {
  ResolvedPath path = resolve_dos_path(dos_state(), name, LastComponent::must_exist);
  result_code = path.result;
  return path.result == 0 ? path.host_path : std::string{};
}

std::string dos_path_of_host_folder(const std::string& host_folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(host_folder, error);
  for (const auto& [drive, root] : dos_state().settings.drive_directories) {
    const fs::path below_root = folder.lexically_relative(fs::weakly_canonical(root, error));
    if (below_root.empty() || *below_root.begin() == "..") {
      continue;
    }
    std::vector<std::string> components;
    for (const fs::path& component : below_root) {
      if (component != ".") {
        components.push_back(component.string());
      }
    }
    return std::string(1, drive) + ":" + dos_directory_of(root, components);
  }
  return "";
}

int change_directory(std::string_view path) {
  DosState& state = dos_state();
  if (path.empty()) {
    return 0;
  }
  if (path.size() >= 2 && path[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (!is_drive_mapped(state, drive)) {
      return result::invalid_drive;
    }
    state.current_drive = drive;
    if (path.size() == 2) {
      return 0;
    }
  }
  ResolvedPath resolved = resolve_dos_path(state, path, LastComponent::must_exist);
  if (resolved.result == result::invalid_drive) {
    return resolved.result;
  }
  if (resolved.result != 0 || !is_directory(resolved.host_path)) {
    return result::path_not_found;
  }
  state.current_directories[resolved.drive] = resolved.host_components;
  return 0;
}

int find_first(std::string_view mask, std::uint8_t search_attributes, FoundEntry& found) {
  DosState& state = dos_state();
  state.search = {};
  std::size_t split = mask.find_last_of("\\/:");
  std::string_view directory = split == std::string_view::npos ? std::string_view{} : mask.substr(0, split + 1);
  std::string pattern(split == std::string_view::npos ? mask : mask.substr(split + 1));
  ResolvedPath resolved = resolve_dos_path(state, directory, LastComponent::must_exist);
  if (resolved.result != 0 || !is_directory(resolved.host_path)) {
    return result::path_not_found;
  }
  for (const DosDirectoryEntry& entry : list_directory(resolved.host_path)) {
    if (!matches_pattern(entry.dos_name, pattern)) {
      continue;
    }
    std::uint32_t size = 0;
    std::uint8_t attributes = attributes_of(resolved.host_path + "/" + entry.host_name, entry.host_name, size);
    if (wanted_by_search(attributes, search_attributes)) {
      state.search.matches.push_back({entry.dos_name, attributes, size});
    }
  }
  return find_next(found);
}

int find_next(FoundEntry& found) {
  DirectorySearch& search = dos_state().search;
  if (search.next >= search.matches.size()) {
    return result::no_more_files;
  }
  found = search.matches[search.next++];
  return 0;
}

}  // namespace dos
