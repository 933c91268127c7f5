#include "host/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace host {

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

}  // namespace host
