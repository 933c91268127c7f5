#pragma once

#include <string>

namespace host {

// Whether this user may write the file, as the kernel decides it for an
// open: permission bits with every group of the user, ACLs, read-only
// mounts, the superuser. A regular file without any write permission bit is
// read-only for the superuser as well, as the DOS read-only attribute it
// shows is. 0 when it may, ENOENT when there is no such file,
// otherwise the errno the open would give (EACCES, EROFS, ...).
int write_access(const std::string& path);

// An existing file that this user may not write; the DOS read-only
// attribute.
bool is_read_only(const std::string& path);

}  // namespace host
