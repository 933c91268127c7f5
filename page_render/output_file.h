#pragma once

// A file of pages, whole or absent: host/'s whole-file replace, written
// beside its target under a temporary name and moved over the target only
// once all of it is on disk. Only regular files are written; a link is
// followed by the kernel under the rule for shared folders, and a file
// already there keeps its permission bits, a read-only one being left alone.
// A new file only (each print job of a folder target) is never written over
// anything: it is the user's alone and is refused when its name is taken.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "host/file_replacement.h"

namespace page_render {

enum class ExistingFile { replaced, kept };

struct OutputFile {
  std::filesystem::path target{};
  host::Replacement replacement{};
  std::string error{};
  std::vector<unsigned char> unwritten{};  // collected for a large write
};

// Each returns false with `error` set; a failed file is abandoned. What is
// written is collected and goes to the file in large writes, the last at
// the commit.
bool open_output(OutputFile& file, const std::filesystem::path& path, ExistingFile existing = ExistingFile::replaced);
bool write_output(OutputFile& file, const unsigned char* data, std::size_t size);
bool commit_output(OutputFile& file);
// Closes the file and removes what was written under the temporary name.
void abandon_output(OutputFile& file);

}  // namespace page_render
