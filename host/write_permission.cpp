#include "host/write_permission.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

int write_access(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return errno;
  }
  if (S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0) {
    return EACCES;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool is_read_only(const std::string& path) {
  const int error = write_access(path);
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace host
