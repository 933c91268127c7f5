#include "host/shared_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <vector>

#include "host/write_permission.h"

namespace host {
namespace {

bool others_may_write(const struct stat& folder) { return (folder.st_mode & (S_ISVTX | S_IWGRP | S_IWOTH)) != 0; }

std::string user_name(uid_t user) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "user " + std::to_string(user);
}

// Empty when the owner may be trusted here: the user, or the owner of a
// folder that others may not write, or the folder's owner.
Outcome owner_check(const std::string& path, uid_t owner, const std::string& folder, std::string_view what,
                    std::string_view consequence) {
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0) {
    return {errno};
  }
  if (owner == ::geteuid() || owner == folder_status.st_uid || !others_may_write(folder_status)) {
    return {};
  }
  return {EACCES, std::string(path)
                      .append(" is ")
                      .append(what)
                      .append(" of another user (")
                      .append(user_name(owner))
                      .append(") in a folder others may write; ")
                      .append(consequence)};
}

std::string_view kind_of(const struct stat& status) {
  if (S_ISFIFO(status.st_mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    return "a device";
  }
  if (S_ISSOCK(status.st_mode)) {
    return "a socket";
  }
  return "a file";
}

// The path of what an open descriptor reached, as the kernel walked to it.
Outcome reached_path(int descriptor, std::string& path) {
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  std::array<char, PATH_MAX> buffer{};
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) {
    return {errno};
  }
  if (static_cast<std::size_t>(length) == buffer.size()) {
    return {ENAMETOOLONG};
  }
  path.assign(buffer.data(), static_cast<std::size_t>(length));
  return {};
}

Outcome link_check(const std::string& path, const struct stat& link) {
  return owner_check(path, link.st_uid, folder_of(path), "a symbolic link", "not followed");
}

Outcome existing_file_check(const std::string& path, const struct stat& status, const std::string& folder) {
  return owner_check(path, status.st_uid, folder, kind_of(status), "not written");
}

}  // namespace

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

Outcome locate_for_writing(const std::string& path, Place& place) {
  place = Place{.path = path};
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    return errno == ENOENT ? Outcome{} : Outcome{errno};
  }
  if (!S_ISLNK(link.st_mode)) {
    place.exists = true;
    place.status = link;
    return existing_file_check(path, link, folder_of(path));
  }
  if (Outcome refused = link_check(path, link); !refused.ok()) {
    return refused;
  }
  place.is_link = true;
  // The kernel follows the link, under its own guards as well.
  const FileDescriptor reached{::open(path.c_str(), O_PATH | O_CLOEXEC)};
  if (!reached) {
    return errno == ENOENT ? Outcome{} : Outcome{errno};
  }
  if (::fstat(reached.get(), &place.status) != 0) {
    return {errno};
  }
  if (Outcome failed = reached_path(reached.get(), place.path); !failed.ok()) {
    return failed;
  }
  place.exists = true;
  return existing_file_check(place.path, place.status, folder_of(place.path));
}

Outcome writing_refusal(const std::string& path) {
  Place place;
  if (Outcome refused = locate_for_writing(path, place); !refused.ok() || !place.exists) {
    return refused;
  }
  return {write_access(place.path)};
}

OpenedFile open_for_writing(const std::string& path, int flags, mode_t new_file_mode) {
  OpenedFile opened;
  Place place;
  // Checked before the open as well, so that another user's FIFO is never
  // opened at all: its owner could be waiting to read.
  opened.outcome = locate_for_writing(path, place);
  if (opened.outcome.ok() && place.exists) {
    opened.outcome = {write_access(place.path)};
  }
  if (!opened.outcome.ok()) {
    return opened;
  }
  const int open_flags =
      (flags & (O_ACCMODE | O_APPEND)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (place.is_link ? 0 : O_NOFOLLOW);
  opened.file.reset(::open(path.c_str(), open_flags));
  if (!opened.file && errno == ENOENT && (flags & O_CREAT) != 0) {
    // A new file is the user's own; a link here leads to a name still free.
    opened.file.reset(::open(path.c_str(), open_flags | O_CREAT | (place.is_link ? 0 : O_EXCL), new_file_mode));
  }
  if (!opened.file) {
    opened.outcome = {errno};
    return opened;
  }
  // What was opened may have come in place of what was looked at.
  struct stat status {};
  std::string reached = path;
  if (::fstat(opened.file.get(), &status) != 0) {
    opened.outcome = {errno};
  } else if (place.is_link) {
    opened.outcome = reached_path(opened.file.get(), reached);
  }
  if (opened.outcome.ok()) {
    opened.outcome = existing_file_check(reached, status, folder_of(reached));
  }
  opened.regular = S_ISREG(status.st_mode);
  // An empty file is left untouched: a truncation makes the file system
  // write the file out when it is closed, as it does for a file replaced.
  if (opened.outcome.ok() && opened.regular && (flags & O_TRUNC) != 0 && status.st_size != 0 &&
      ::ftruncate(opened.file.get(), 0) != 0) {
    opened.outcome = {errno};
  }
  if (opened.outcome.ok() && (flags & O_NONBLOCK) == 0) {
    ::fcntl(opened.file.get(), F_SETFL, ::fcntl(opened.file.get(), F_GETFL) & ~O_NONBLOCK);
  }
  if (!opened.outcome.ok()) {
    opened.file.reset();
  }
  return opened;
}

}  // namespace host
