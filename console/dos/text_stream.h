// Text streams: CR LF on disk. Reading turns CR LF into LF, drops other CRs
// and stops at Ctrl-Z; writing sends each LF as CR LF.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

class TextStream;
struct TextStreamCloser {
  void operator()(TextStream* stream) const;
};
using TextStreamHandle = std::unique_ptr<TextStream, TextStreamCloser>;

// mode "r" (read) or "w" (create or truncate). "PRN" opens the first
// parallel printer for writing. Nothing on failure, with the reason in
// `result_code`: 2 no such file, 5 a read-only file for writing, a folder
// or no permission, and so on.
TextStreamHandle open_text(std::string_view name, std::string_view mode, int& result_code);
TextStreamHandle open_text(std::string_view name, std::string_view mode);
// At most limit - 1 characters, through the first LF (kept). Nothing at the
// end of the data.
std::optional<std::string> read_line(TextStream& stream, int limit);
// Only the formats "%d" and "%d\n". Yields the items converted: 1, 0 when
// no number follows, -1 at the end of the data.
int scan(TextStream& stream, const char* format, int& value);
void print(TextStream& stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void write_text(TextStream& stream, std::string_view text);
// The first failure of a read or a write (or 0). A failed read ends the
// data; a failed write leaves the stream's later writes without effect.
int stream_result(const TextStream& stream);
// Writes what is buffered and closes; yields the first failure of a read
// or a write, or 0.
int close(TextStreamHandle& stream);

}  // namespace dos
