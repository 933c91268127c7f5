// A test's client of a Unix stream socket.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include "host/file_descriptor.h"

namespace test_support {

// Connected to the socket at `path`, or closed when nothing listens there;
// `flags` (SOCK_NONBLOCK, say) go with SOCK_STREAM | SOCK_CLOEXEC.
inline host::FileDescriptor connect_to_unix_socket(const std::string& path, int flags = 0) {
  host::FileDescriptor client{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0)};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  return client;
}

}  // namespace test_support
