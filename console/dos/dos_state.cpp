#include "console/dos/dos_state.h"

#include <algorithm>
#include <string_view>

#include "console/dos/dos_paths.h"
#include "host/folders.h"

namespace dos {
namespace {

bool is_inside(const std::string& host_path, const std::string& directory) {
  if (directory == "/") {
    return true;
  }
  return host_path == directory || host_path.starts_with(directory + "/");
}

// The names of the folders from `root` down to `path`, which lies inside it;
// both are resolved paths.
std::vector<std::string> folders_below(const std::string& root, const std::string& path) {
  std::vector<std::string> names;
  std::string_view rest = std::string_view(path).substr(std::min(root.size(), path.size()));
  while (!rest.empty()) {
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    if (slash > 0) {
      names.emplace_back(rest.substr(0, slash));
    }
    rest.remove_prefix(std::min(slash + 1, rest.size()));
  }
  return names;
}

// A DOS path is at most 60 characters; the working folder's own must leave
// room for a backslash and a whole 8.3 name after "X:".
constexpr std::size_t longest_dos_path = 60;
constexpr std::size_t longest_name_in_path = 1 + 12;

// A folder's DOS name is its 8.3 name, or its host name in capitals where
// its parent cannot be listed: never longer than the longer of the two.
std::size_t longest_dos_directory_of(const std::vector<std::string>& components) {
  std::size_t length = 0;
  for (const std::string& component : components) {
    length += 1 + std::max<std::size_t>(12, component.size());
  }
  return length;
}

// Listing every folder on the way is left out where even the longest DOS
// form leaves room (a shared /tmp may hold thousands of entries).
bool leaves_no_room_for_a_name(const std::string& root, const std::vector<std::string>& components) {
  auto room_after = [](std::size_t directory_length) {
    return 2 + directory_length + longest_name_in_path <= longest_dos_path;
  };
  if (room_after(longest_dos_directory_of(components))) {
    return false;
  }
  return !room_after(dos_directory_of(root, components).size());
}

// The first letter from D: on that no setting has taken.
char free_drive_letter(const PlatformSettings& settings) {
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (!settings.drive_directories.contains(letter)) {
      return letter;
    }
  }
  return 0;
}

}  // namespace

void register_open_file(const void* file, std::function<void()> flush) {
  if (dos_installed()) {
    dos_state().open_file_flushers[file] = std::move(flush);
  }
}

void unregister_open_file(const void* file) {
  if (dos_installed()) {
    dos_state().open_file_flushers.erase(file);
  }
}

void start_file_system(DosState& state) {
  const std::string start = host::resolved_path(
      state.settings.start_directory.empty() ? host::working_folder() : state.settings.start_directory);
  std::size_t best_length = 0;
  for (auto& [letter, directory] : state.settings.drive_directories) {
    std::string root = host::resolved_path(directory);
    directory = root;
    if (is_inside(start, root) && (best_length == 0 || root.size() > best_length)) {
      best_length = root.size();
      state.current_drive = letter;
    }
  }
  if (best_length == 0) {
    return;
  }
  const std::string& root = state.settings.drive_directories[state.current_drive];
  const std::vector<std::string> components = folders_below(root, start);
  if (!state.settings.names_are_host_paths && leaves_no_room_for_a_name(root, components)) {
    if (const char letter = free_drive_letter(state.settings); letter != 0) {
      state.settings.drive_directories[letter] = start;
      state.current_drive = letter;
      return;
    }
  }
  state.current_directories[state.current_drive] = components;
}

}  // namespace dos
