#include "host/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "host/descriptor_io.h"
#include "host/shared_folders.h"
#include "host/write_permission.h"

namespace host {
namespace {

constexpr int most_name_attempts = 100;
constexpr std::string_view temporary_end = ".new";
constexpr std::size_t random_length = 8;

std::string name_in_folder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME." and a random part: no DOS name can reach it, and no user file is
// likely to have it; O_EXCL makes sure it is none.
std::string temporary_name(const std::string& name) {
  static constexpr std::string_view characters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::string temporary = std::string(".").append(name).append(".");
  for (std::size_t count = 0; count < random_length; ++count) {
    temporary.push_back(characters[source() % characters.size()]);
  }
  return temporary.append(temporary_end);
}

bool is_temporary_of(std::string_view entry, const std::string& name) {
  const std::size_t start = name.size() + 2;
  return entry.size() == start + random_length + temporary_end.size() && entry.starts_with(".") &&
         entry.substr(1, name.size()) == name && entry[name.size() + 1] == '.' && entry.ends_with(temporary_end);
}

// A save holds a lock on its temporary file while it writes; one that no
// save holds is left by a save that was killed. Only the user's own regular
// files are touched.
void remove_stale_temporaries(int folder, const std::string& name) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    return;
  }
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_temporary_of(entry->d_name, name)) {
      continue;
    }
    const FileDescriptor stale{::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat opened {};
    struct stat named {};
    if (!stale || ::fstat(stale.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
      continue;
    }
    if (::flock(stale.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// The owner and group go first: a change of owner clears the set-user-ID
// and set-group-ID bits, which are then kept only with the old owner.
Outcome keep_permissions(int descriptor, const struct stat& old_status) {
  mode_t mode = old_status.st_mode & 07777;
  if (::fchown(descriptor, old_status.st_uid, old_status.st_gid) != 0) {
    mode &= ~(S_ISUID | S_ISGID);
    if (::fchown(descriptor, static_cast<uid_t>(-1), old_status.st_gid) != 0) {
      // The group stays the user's own: nothing more can be kept.
    }
  }
  return {::fchmod(descriptor, mode) == 0 ? 0 : errno};
}

Outcome create_temporary(Replacement& replacement, int folder, mode_t mode) {
  const std::string name = name_in_folder(replacement.target);
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    const std::string candidate = temporary_name(name);
    FileDescriptor file{::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
    if (!file && errno == EEXIST) {
      continue;
    }
    if (!file) {
      return {errno};
    }
    struct stat status {};
    // Another save may have taken it for stale before the lock was held.
    if (::flock(file.get(), LOCK_EX) != 0 || ::fstat(file.get(), &status) != 0 || status.st_nlink == 0) {
      continue;
    }
    replacement.temporary = std::string(folder_of(replacement.target)).append("/").append(candidate);
    replacement.file = std::move(file);
    return {};
  }
  return {EEXIST};
}

Outcome sync_folder(const std::string& folder) {
  const FileDescriptor descriptor{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (!descriptor) {
    return {errno};
  }
  // A file system that cannot sync a folder answers EINVAL and has nothing to sync.
  return {::fsync(descriptor.get()) == 0 || errno == EINVAL ? 0 : errno};
}

// Fails with EEXIST when the name has been taken since the start. A file
// system that cannot refuse in the rename itself is given a second name
// for the file, and the temporary one is removed.
int move_to_free_name(const Replacement& replacement) {
  const char* from = replacement.temporary.c_str();
  const char* to = replacement.target.c_str();
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL || ::link(from, to) != 0) {
    return errno;
  }
  ::unlink(from);
  return 0;
}

// A link that leads to a name still free: the kernel makes the file there,
// empty, to be replaced like any other, and removed again if the
// replacement fails.
Outcome create_where_link_leads(Replacement& replacement, const std::string& path, mode_t mode, Place& place) {
  const FileDescriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode)};
  if (!file) {
    return {errno};
  }
  if (Outcome refused = locate_for_writing(path, place); !refused.ok()) {
    return refused;
  }
  if (S_ISREG(place.status.st_mode) && place.status.st_size == 0 && place.status.st_uid == ::geteuid()) {
    replacement.created = place.path;
  }
  return {};
}

}  // namespace

Replacement::~Replacement() { abandon_replacement(*this); }

Outcome start_replacement(Replacement& replacement, const std::string& path, mode_t new_file_mode,
                          ExistingFile existing) {
  abandon_replacement(replacement);
  replacement.existing = existing;
  Place place;
  if (Outcome refused = locate_for_writing(path, place); !refused.ok()) {
    return refused;
  }
  if (place.is_link && !place.exists && existing == ExistingFile::replaced) {
    if (Outcome failed = create_where_link_leads(replacement, path, new_file_mode, place); !failed.ok()) {
      return failed;
    }
  }
  if (place.is_link && !place.exists) {
    return {EEXIST};
  }
  if (place.exists && existing == ExistingFile::refused) {
    return {EEXIST};
  }
  if (place.exists && S_ISDIR(place.status.st_mode)) {
    return {EISDIR};
  }
  if (place.exists && !S_ISREG(place.status.st_mode)) {
    return {EACCES, std::string(place.path).append(" is not a regular file; only a regular file is replaced")};
  }
  if (place.exists) {
    if (const int error = write_access(place.path); error != 0) {
      return {error};
    }
  }
  replacement.target = place.path;
  const std::string folder_path = folder_of(place.path);
  const FileDescriptor folder{::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (!folder) {
    return {errno};
  }
  remove_stale_temporaries(folder.get(), name_in_folder(place.path));
  Outcome outcome = create_temporary(replacement, folder.get(), new_file_mode);
  if (outcome.ok() && place.exists) {
    outcome = keep_permissions(replacement.file.get(), place.status);
  }
  if (!outcome.ok()) {
    abandon_replacement(replacement);
  }
  return outcome;
}

Outcome write_replacement(Replacement& replacement, std::string_view bytes) {
  if (!replacement.file) {
    return {EBADF};
  }
  const int error = write_all(replacement.file.get(), bytes);
  if (error != 0) {
    abandon_replacement(replacement);
  }
  return {error};
}

Outcome commit_replacement(Replacement& replacement) {
  if (!replacement.file) {
    return {EBADF};
  }
  int error = ::fsync(replacement.file.get()) == 0 ? 0 : errno;
  if (::close(replacement.file.release()) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && replacement.existing == ExistingFile::refused) {
    error = move_to_free_name(replacement);
  } else if (error == 0 && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    abandon_replacement(replacement);
    return {error};
  }
  replacement.temporary.clear();  // it is the file now
  replacement.created.clear();
  return sync_folder(folder_of(replacement.target));
}

void abandon_replacement(Replacement& replacement) {
  replacement.file.reset();
  if (!replacement.temporary.empty()) {
    ::unlink(replacement.temporary.c_str());
  }
  replacement.temporary.clear();
  if (!replacement.created.empty()) {
    ::unlink(replacement.created.c_str());
  }
  replacement.created.clear();
}

Outcome replace_file(const std::string& path, std::string_view bytes, mode_t new_file_mode) {
  Replacement replacement;
  Outcome outcome = start_replacement(replacement, path, new_file_mode);
  if (outcome.ok()) {
    outcome = write_replacement(replacement, bytes);
  }
  if (outcome.ok()) {
    outcome = commit_replacement(replacement);
  }
  return outcome;
}

}  // namespace host
