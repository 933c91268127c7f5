#pragma once

// The rule for links and shared folders, kept by the programs themselves
// whatever the host's settings: in a folder that other users may write (a
// sticky one, or one writable by its group or by everyone), a symbolic link
// is followed only when it belongs to the user or to the folder's owner, and
// an existing file, FIFO or device of someone else is not opened for
// writing. Elsewhere links are followed as the kernel follows them.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "host/file_descriptor.h"
#include "host/outcome.h"

namespace host {

// The folder that holds a path: "." for a bare name, "/" for one in the root.
std::string folder_of(const std::string& path);

// Where the kernel's walk of `path` ends when the rule lets it.
struct Place {
  std::string path{};  // `path` itself unless it is a link
  bool exists = false;
  bool is_link = false;   // a link the rule lets be followed; it may lead nowhere
  struct stat status {};  // of the file reached, when it exists
};
Outcome locate_for_writing(const std::string& path, Place& place);

// Why opening `path` for writing would be refused, without opening it: the
// rule, or what write_access answers for an existing file. OK for a name
// still free.
Outcome writing_refusal(const std::string& path);

struct OpenedFile {
  FileDescriptor file{};
  Outcome outcome{};
  bool regular = false;
};

// Opens `path` for writing under the rule; `flags` holds O_WRONLY or
// O_RDWR and any of O_CREAT, O_TRUNC, O_APPEND. The open itself never
// blocks (a FIFO without a reader fails with ENXIO), and the descriptor is
// left non-blocking only when `flags` holds O_NONBLOCK. A file is cut to
// nothing by O_TRUNC only once the rule has let it be written, and only
// when it is a regular one.
OpenedFile open_for_writing(const std::string& path, int flags, mode_t new_file_mode);

}  // namespace host
