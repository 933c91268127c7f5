#include "console/dos/dos_paths.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "console/dos/result_codes.h"
#include "host/folders.h"

namespace dos {
namespace {

constexpr std::string_view special_name_characters = "!#$%&'()-@^_`{}~";

bool is_name_character(char character) {
  auto byte = static_cast<unsigned char>(character);
  return std::isalnum(byte) || special_name_characters.find(character) != std::string_view::npos;
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  }
  return upper;
}

std::string name_characters(std::string_view text, std::size_t most) {
  std::string kept;
  for (char character : text) {
    if (kept.size() == most) {
      break;
    }
    if (is_name_character(character)) {
      kept.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
    }
  }
  return kept;
}

// Four hexadecimal digits that depend on the host name alone.
std::string name_hash(const std::string& host_name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char character : host_name) {
    hash = (hash ^ static_cast<unsigned char>(character)) * 16777619u;
  }
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 12; shift >= 0; shift -= 4) {
    hex.push_back(digits[((hash ^ (hash >> 16)) >> shift) & 0xF]);
  }
  return hex;
}

// LONGNAME.TEXT becomes LOnnnn~1.TEX, nnnn a hash of the whole name, so that
// the alias stays the same while other names of the directory come and go:
// a path a program holds never moves to another file. Only when two names
// give the same alias does the number after the "~" tell them apart.
std::string make_alias(const std::string& host_name, std::set<std::string>& taken) {
  std::size_t dot = host_name.find_last_of('.');
  bool has_extension = dot != std::string::npos && dot != 0;
  std::string base = name_characters(has_extension ? host_name.substr(0, dot) : host_name, 2);
  if (base.empty()) {
    base.push_back('F');
  }
  base += name_hash(host_name);
  std::string extension = has_extension ? name_characters(host_name.substr(dot + 1), 3) : "";
  for (int number = 1;; ++number) {
    std::string suffix = std::to_string(number);
    std::string alias = base.substr(0, 7 - suffix.size());
    alias.append("~").append(suffix);
    if (!extension.empty()) {
      alias.append(".").append(extension);
    }
    if (taken.insert(alias).second) {
      return alias;
    }
  }
}

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> components;
  std::string component;
  for (char character : path) {
    if (character == '\\' || character == '/') {
      if (!component.empty()) {
        components.push_back(component);
      }
      component.clear();
    } else {
      component.push_back(character);
    }
  }
  if (!component.empty()) {
    components.push_back(component);
  }
  return components;
}

std::string join_host_path(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') {
    return directory + name;
  }
  return directory + "/" + name;
}

// The host name in `host_directory` whose DOS name is `dos_name`; empty when
// none is. A host name that is the DOS name itself is found without listing
// the folder: of the host names that differ from it only in case, its
// capitals sort first, so it is the one that keeps the name.
std::string host_name_of(const std::string& host_directory, const std::string& dos_name) {
  if (is_valid_short_name(dos_name) && host::entry_exists(join_host_path(host_directory, dos_name))) {
    return dos_name;
  }
  const std::vector<DosDirectoryEntry> entries = list_directory(host_directory);
  auto match = std::find_if(entries.begin(), entries.end(),
                            [&dos_name](const DosDirectoryEntry& entry) { return entry.dos_name == dos_name; });
  return match != entries.end() ? match->host_name : "";
}

}  // namespace

bool is_valid_short_name(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) {
    return false;
  }
  if (dot != std::string_view::npos && extension.empty()) {
    return false;
  }
  return std::all_of(base.begin(), base.end(), is_name_character) &&
         std::all_of(extension.begin(), extension.end(), is_name_character);
}

std::vector<DosDirectoryEntry> list_directory(const std::string& host_directory) {
  std::vector<std::string> host_names = host::folder_entry_names(host_directory);
  std::sort(host_names.begin(), host_names.end());

  std::vector<DosDirectoryEntry> entries;
  std::set<std::string> taken;
  for (const std::string& host_name : host_names) {
    std::string dos_name = is_valid_short_name(host_name) ? upper_case(host_name) : "";
    if (!dos_name.empty() && !taken.insert(dos_name).second) {
      dos_name.clear();
    }
    entries.push_back({host_name, dos_name});
  }
  for (DosDirectoryEntry& entry : entries) {
    if (entry.dos_name.empty()) {
      entry.dos_name = make_alias(entry.host_name, taken);
    }
  }
  std::sort(entries.begin(), entries.end(), [](const DosDirectoryEntry& left, const DosDirectoryEntry& right) {
    return left.dos_name < right.dos_name;
  });
  return entries;
}

std::string host_path_of(const std::string& drive_root, const std::vector<std::string>& host_components) {
  std::string path = drive_root;
  for (const std::string& component : host_components) {
    path = join_host_path(path, component);
  }
  return path;
}

ResolvedPath resolve_dos_path(const DosState& state, std::string_view path, LastComponent last) {
  ResolvedPath resolved;
  resolved.drive = state.current_drive;
  if (state.settings.names_are_host_paths) {
    resolved.host_path = std::string(path);
    return resolved;
  }
  if (path.size() >= 2 && path[1] == ':') {
    resolved.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  auto drive_directory = state.settings.drive_directories.find(resolved.drive);
  if (drive_directory == state.settings.drive_directories.end()) {
    resolved.result = result::invalid_drive;
    return resolved;
  }
  const std::string& root = drive_directory->second;
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    auto current = state.current_directories.find(resolved.drive);
    if (current != state.current_directories.end()) {
      resolved.host_components = current->second;
    }
  }
  std::vector<std::string> wanted = split_components(path);
  for (std::size_t index = 0; index < wanted.size(); ++index) {
    const std::string& component = wanted[index];
    if (component == ".") {
      continue;
    }
    if (component == "..") {
      if (!resolved.host_components.empty()) {
        resolved.host_components.pop_back();
      }
      continue;
    }
    const std::string host_name = host_name_of(host_path_of(root, resolved.host_components), upper_case(component));
    bool is_last = index + 1 == wanted.size();
    if (!host_name.empty()) {
      resolved.host_components.push_back(host_name);
    } else if (is_last && last == LastComponent::may_be_new) {
      resolved.host_components.push_back(component);
    } else {
      resolved.result = is_last ? result::file_not_found : result::path_not_found;
      return resolved;
    }
  }
  resolved.host_path = host_path_of(root, resolved.host_components);
  return resolved;
}

std::string dos_directory_of(const std::string& drive_root, const std::vector<std::string>& host_components) {
  std::string directory;
  std::vector<std::string> parent;
  for (const std::string& host_name : host_components) {
    std::string dos_name = upper_case(host_name);
    for (const DosDirectoryEntry& entry : list_directory(host_path_of(drive_root, parent))) {
      if (entry.host_name == host_name) {
        dos_name = entry.dos_name;
      }
    }
    directory.append("\\").append(dos_name);
    parent.push_back(host_name);
  }
  return directory;
}

}  // namespace dos
