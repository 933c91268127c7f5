#include "page_render/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/write_permission.h"

namespace page_render {
namespace {

constexpr std::size_t write_block_bytes = 1024 * 1024;

bool fail(OutputFile& file, const std::string& what, const host::Outcome& outcome) {
  if (!outcome.refusal.empty()) {
    file.error = outcome.refusal;
  } else {
    const bool read_only = outcome.error == EACCES && host::is_read_only(file.target);
    file.error = std::string("cannot ")
                     .append(read_only ? "replace the read-only file" : what)
                     .append(" ")
                     .append(file.target.string())
                     .append(": ")
                     .append(std::strerror(outcome.error));
  }
  abandon_output(file);
  return false;
}

bool write_unwritten(OutputFile& file) {
  const host::Outcome outcome = host::write_replacement(
      file.replacement, std::string_view(reinterpret_cast<const char*>(file.unwritten.data()), file.unwritten.size()));
  file.unwritten.clear();
  return outcome.ok() || fail(file, "write", outcome);
}

}  // namespace

bool open_output(OutputFile& file, const std::filesystem::path& path, ExistingFile existing) {
  file.target = path;
  file.error.clear();
  // A new file only is the user's alone; a replacing one gets the mode a new
  // file gets under the user's umask.
  const bool new_only = existing == ExistingFile::kept;
  const host::Outcome outcome =
      host::start_replacement(file.replacement, path.string(), new_only ? 0600 : 0666,
                              new_only ? host::ExistingFile::refused : host::ExistingFile::replaced);
  return outcome.ok() || fail(file, new_only ? "create" : "replace", outcome);
}

bool write_output(OutputFile& file, const unsigned char* data, std::size_t size) {
  if (!file.replacement.file) {
    return false;
  }
  file.unwritten.insert(file.unwritten.end(), data, data + size);
  return file.unwritten.size() < write_block_bytes || write_unwritten(file);
}

bool commit_output(OutputFile& file) {
  if (!file.replacement.file || !write_unwritten(file)) {
    return false;
  }
  const host::Outcome outcome = host::commit_replacement(file.replacement);
  return outcome.ok() || fail(file, "write", outcome);
}

void abandon_output(OutputFile& file) {
  file.unwritten.clear();
  host::abandon_replacement(file.replacement);
}

}  // namespace page_render
