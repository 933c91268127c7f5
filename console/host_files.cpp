#include "console/host_files.h"

#include <unistd.h>

#include <cerrno>

#include "console/result_codes.h"

namespace dos {

ssize_t read_retrying(int descriptor, void* buffer, std::size_t count) {
  for (;;) {
    ssize_t got = ::read(descriptor, buffer, count);
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

int write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return errno;
    }
    if (written == 0) {
      return ENOSPC;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int dos_result_of_open_error(int error_number) {
  switch (error_number) {
    case ENOENT:
      return result::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
      return result::path_not_found;
    case EMFILE:
    case ENFILE:
      return result::too_many_open_files;
    default:
      return result::access_denied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY
  }
}

int dos_result_of_write_error(int error_number) {
  return error_number == EBADF ? result::invalid_handle : result::disk_write_error;
}

}  // namespace dos
