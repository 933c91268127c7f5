#pragma once

// Replacing a whole file so that it is never lost: the new content goes into
// a temporary file created beside the old one, reaches the disk with the
// folder's entry, and only then takes the old file's place in one rename. A
// crash at any moment leaves the old file or the new one, whole; the
// temporary file a killed save left is removed by the next save of the same
// file. Only regular files are replaced, under the rule of shared_folders.h:
// a link that the rule lets be followed is followed by the kernel, and the
// file it leads to is replaced in its own folder (made there when it is not
// there yet). The new file keeps the old
// one's permission bits, and its owner and group where the user may set
// them.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "host/file_descriptor.h"
#include "host/outcome.h"

namespace host {

enum class ExistingFile { replaced, refused };

struct Replacement {
  std::string target{};     // where the new file goes
  std::string temporary{};  // empty once moved or removed
  std::string created{};    // the empty file made where a link led, until replaced
  FileDescriptor file{};    // the temporary file, open for writing
  ExistingFile existing = ExistingFile::replaced;

  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();
};

// EISDIR for a folder, EACCES for a file that is no regular one, or that the
// user may not write, or that the rule refuses (with its refusal line). A
// new file gets `new_file_mode` under the user's umask. With
// ExistingFile::refused the name must be free (EEXIST otherwise), when the
// replacement starts and when it is committed.
Outcome start_replacement(Replacement& replacement, const std::string& path, mode_t new_file_mode,
                          ExistingFile existing = ExistingFile::replaced);
Outcome write_replacement(Replacement& replacement, std::string_view bytes);
// The data and then the folder's entry synced; the temporary file takes the
// target's place.
Outcome commit_replacement(Replacement& replacement);
// Removes the temporary file; the target stays as it was.
void abandon_replacement(Replacement& replacement);

// The whole replace in one call.
Outcome replace_file(const std::string& path, std::string_view bytes, mode_t new_file_mode);

}  // namespace host
