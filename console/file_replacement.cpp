#include "console/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <random>

#include "console/dos_paths.h"
#include "console/host_files.h"
#include "console/result_codes.h"
#include "console/text_formatting.h"

namespace dos {
namespace {

constexpr int most_links_followed = 40;
constexpr int most_name_attempts = 100;

// The file that a chain of symbolic links leads to; it need not exist yet.
// Nothing when the chain does not end.
std::optional<std::string> link_target(std::string path) {
  for (int followed = 0; followed <= most_links_followed; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return path;
    }
    std::array<char, PATH_MAX> buffer{};
    ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) == buffer.size()) {
      return std::nullopt;
    }
    std::filesystem::path next(std::string(buffer.data(), static_cast<std::size_t>(length)));
    path = next.is_absolute() ? next.string() : (std::filesystem::path(path).parent_path() / next).string();
  }
  return std::nullopt;
}

std::string with_dos_line_ends(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 8);
  append_with_dos_line_ends(bytes, text);
  return bytes;
}

// A leading dot and a random part make a name that no DOS name can reach
// and no user file is likely to have; O_EXCL makes sure it is none.
std::string temporary_name_beside(const std::filesystem::path& target) {
  static constexpr std::string_view characters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::string name = ".";
  name.append(target.filename().string()).append(".");
  for (int count = 0; count < 8; ++count) {
    name.push_back(characters[source() % characters.size()]);
  }
  return (target.parent_path() / name).string();
}

// The new content on its way: removed unless it took the target's place.
struct TemporaryFile {
  std::string path;
  int descriptor = -1;

  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    if (!path.empty()) {
      ::unlink(path.c_str());
    }
  }

  int create_beside(const std::string& target) {
    for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
      std::string candidate = temporary_name_beside(target);
      descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (descriptor >= 0) {
        path = candidate;
        return 0;
      }
      if (errno != EEXIST) {
        return dos_result_of_open_error(errno);
      }
    }
    return result::access_denied;
  }

  // The data on the disk before the rename can make it the file.
  int write_through(std::string_view bytes) {
    if (int error = write_all(descriptor, bytes); error != 0) {
      return dos_result_of_write_error(error);
    }
    int synced = ::fsync(descriptor);
    int closed = ::close(descriptor);
    descriptor = -1;
    return synced == 0 && closed == 0 ? 0 : result::disk_write_error;
  }
};

// The owner and group go first: a change of owner clears the set-user-ID
// and set-group-ID bits, which are then kept only with the old owner.
int keep_permissions(int descriptor, const struct stat& old_status) {
  mode_t mode = old_status.st_mode & 07777;
  if (::fchown(descriptor, old_status.st_uid, old_status.st_gid) != 0) {
    mode &= ~(S_ISUID | S_ISGID);
    if (::fchown(descriptor, static_cast<uid_t>(-1), old_status.st_gid) != 0) {
      // The group stays the user's own: nothing more can be kept.
    }
  }
  return ::fchmod(descriptor, mode) == 0 ? 0 : result::access_denied;
}

// After the rename the folder's entry must reach the disk as well. A file
// system that cannot sync a folder answers EINVAL and has nothing to sync.
int sync_folder(int folder) {
  int synced = ::fsync(folder);
  int error = errno;
  ::close(folder);
  return synced == 0 || error == EINVAL ? 0 : result::disk_write_error;
}

}  // namespace

bool is_read_only(const std::string& host_path) {
  struct stat status {};
  if (::stat(host_path.c_str(), &status) != 0) {
    return false;
  }
  return (status.st_mode & 0222) == 0 || ::access(host_path.c_str(), W_OK) != 0;
}

int replace_text_file(std::string_view name, std::string_view text) {
  ResolvedPath path = resolve_dos_path(platform(), name, LastComponent::may_be_new);
  if (path.result != 0) {
    return path.result;
  }
  std::optional<std::string> target = link_target(path.host_path);
  if (!target) {
    return result::access_denied;
  }
  struct stat old_status {};
  bool replacing = ::stat(target->c_str(), &old_status) == 0;
  if (!replacing && errno != ENOENT) {
    return dos_result_of_open_error(errno);
  }
  if (replacing && (!S_ISREG(old_status.st_mode) || is_read_only(*target))) {
    return result::access_denied;
  }

  const std::string parent_path = std::filesystem::path(*target).parent_path().string();
  const std::string folder_path = parent_path.empty() ? std::string(".") : parent_path;
  int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return dos_result_of_open_error(errno);
  }
  TemporaryFile temporary;
  int failure = temporary.create_beside(*target);
  if (failure == 0 && replacing) {
    failure = keep_permissions(temporary.descriptor, old_status);
  }
  if (failure == 0) {
    failure = temporary.write_through(with_dos_line_ends(text));
  }
  if (failure == 0 && ::rename(temporary.path.c_str(), target->c_str()) != 0) {
    failure = dos_result_of_open_error(errno);
  }
  if (failure != 0) {
    ::close(folder);
    return failure;
  }
  temporary.path.clear();  // it is the file now
  return sync_folder(folder);
}

}  // namespace dos
