#include "console/dos/file_replacement.h"

#include "console/dos/dos_paths.h"
#include "console/dos/host_files.h"
#include "console/dos/line_ends.h"
#include "host/file_replacement.h"

namespace dos {

int replace_text_file(std::string_view name, std::string_view text) {
  ResolvedPath path = resolve_dos_path(dos_state(), name, LastComponent::may_be_new);
  if (path.result != 0) {
    return path.result;
  }
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 8);
  append_with_dos_line_ends(bytes, text);
  return dos_result_of(host::replace_file(path.host_path, bytes, 0644));
}

}  // namespace dos
