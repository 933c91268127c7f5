#include "page_render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace page_render {
namespace {

constexpr int most_links_followed = 40;
constexpr int temporary_name_attempts = 100;
constexpr std::size_t write_block_bytes = 1024 * 1024;

bool fail(OutputFile& file, const std::string& what, int error_number) {
  file.error = "cannot " + what + " " + file.target.string() + ": " + std::strerror(error_number);
  abandon_output(file);
  return false;
}

// Where the links of the path lead; the path itself when it is no link.
std::filesystem::path followed_path(std::filesystem::path path) {
  std::error_code error;
  for (int link = 0; link < most_links_followed && std::filesystem::is_symlink(path, error); ++link) {
    const std::filesystem::path destination = std::filesystem::read_symlink(path, error);
    if (error) {
      break;
    }
    path = destination.is_absolute() ? destination : path.parent_path() / destination;
  }
  return path;
}

// Decided by the permission bits of the class the user is in; root is held
// to them too.
bool is_read_only(const struct stat& status) {
  const uid_t user = ::geteuid();
  if (user == 0) {
    return (status.st_mode & 0222) == 0;
  }
  if (status.st_uid == user) {
    return (status.st_mode & S_IWUSR) == 0;
  }
  if (status.st_gid == ::getegid()) {
    return (status.st_mode & S_IWGRP) == 0;
  }
  return (status.st_mode & S_IWOTH) == 0;
}

bool open_temporary(OutputFile& file) {
  std::random_device seed;
  std::mt19937 numbers(seed());
  const std::filesystem::path folder = file.target.parent_path().empty() ? "." : file.target.parent_path();
  for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
    std::string name = ".";
    name.append(file.target.filename().string()).append(".").append(std::to_string(numbers() % 1000000));
    file.temporary = folder / name;
    // A replacing file gets the mode a new file gets under the user's umask.
    const mode_t mode = file.existing == ExistingFile::kept ? 0600 : 0666;
    file.descriptor = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file.descriptor >= 0) {
      return true;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  const int error_number = errno;
  file.temporary.clear();
  return fail(file, "create a file beside", error_number);
}

void sync_folder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return;
  }
  ::fsync(descriptor);
  ::close(descriptor);
}

// Fails with EEXIST when the name has been taken since the file was
// opened. A file system that cannot refuse in the rename itself is given a
// second name for the file, and the temporary one is removed.
bool move_to_free_name(const OutputFile& file) {
  if (::renameat2(AT_FDCWD, file.temporary.c_str(), AT_FDCWD, file.target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL || ::link(file.temporary.c_str(), file.target.c_str()) != 0) {
    return false;
  }
  ::unlink(file.temporary.c_str());
  return true;
}

bool write_unwritten(OutputFile& file) {
  const unsigned char* data = file.unwritten.data();
  std::size_t size = file.unwritten.size();
  while (size > 0) {
    const ssize_t written = ::write(file.descriptor, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return fail(file, "write", written < 0 ? errno : ENOSPC);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  file.unwritten.clear();
  return true;
}

}  // namespace

bool open_output(OutputFile& file, const std::filesystem::path& path, ExistingFile existing) {
  struct stat status {};
  if (existing == ExistingFile::kept) {
    file = OutputFile{.target = path, .existing = existing};
    if (::lstat(path.c_str(), &status) == 0) {
      return fail(file, "create", EEXIST);
    }
    return open_temporary(file);
  }
  file = OutputFile{.target = followed_path(path)};
  const bool exists = ::stat(file.target.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    file.descriptor = ::open(file.target.c_str(), O_WRONLY | O_CLOEXEC);
    return file.descriptor >= 0 || fail(file, "open", errno);
  }
  if (exists && is_read_only(status)) {
    return fail(file, "replace the read-only file", EACCES);
  }
  if (!open_temporary(file)) {
    return false;
  }
  if (exists) {
    if (::fchmod(file.descriptor, status.st_mode & 07777) != 0) {
      return fail(file, "keep the permissions of", errno);
    }
    // Only root may give the new file to the old one's owner.
    if (::geteuid() == 0 && ::fchown(file.descriptor, status.st_uid, status.st_gid) != 0) {
      return fail(file, "keep the owner of", errno);
    }
  }
  return true;
}

bool write_output(OutputFile& file, const unsigned char* data, std::size_t size) {
  if (file.descriptor < 0) {
    return false;
  }
  file.unwritten.insert(file.unwritten.end(), data, data + size);
  return file.unwritten.size() < write_block_bytes || write_unwritten(file);
}

bool commit_output(OutputFile& file) {
  if (file.descriptor < 0 || !write_unwritten(file)) {
    return false;
  }
  if (file.temporary.empty()) {
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    return ::close(descriptor) == 0 || fail(file, "write", errno);
  }
  if (::fsync(file.descriptor) != 0) {
    return fail(file, "write", errno);
  }
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (::close(descriptor) != 0) {
    return fail(file, "write", errno);
  }
  if (file.existing == ExistingFile::kept) {
    if (!move_to_free_name(file)) {
      return fail(file, "create", errno);
    }
  } else if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    return fail(file, "replace", errno);
  }
  file.temporary.clear();
  sync_folder(file.target);
  return true;
}

void abandon_output(OutputFile& file) {
  file.unwritten.clear();
  if (file.descriptor >= 0) {
    ::close(file.descriptor);
  }
  file.descriptor = -1;
  if (!file.temporary.empty()) {
    ::unlink(file.temporary.c_str());
  }
  file.temporary.clear();
}

}  // namespace page_render
