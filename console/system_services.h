// The DOS services on a Linux host: drives mapped to host directories,
// 8.3 names, text streams and byte files with DOS result numbers, directory
// search, the first parallel printer, a conventional-memory budget, the
// environment and the program's exit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// Result numbers of the file services.
namespace result {
inline constexpr int success = 0;
inline constexpr int invalid_function = 1;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int invalid_handle = 6;
inline constexpr int not_enough_memory = 8;
inline constexpr int invalid_access_code = 12;
inline constexpr int invalid_drive = 15;
inline constexpr int no_more_files = 18;
inline constexpr int disk_read_error = 100;
inline constexpr int disk_write_error = 101;
inline constexpr int file_not_open = 103;
inline constexpr int device_write_fault = 160;
}  // namespace result

// Attribute bits of a directory entry.
namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace attribute

// ---- Text streams: CR LF on disk. Reading turns CR LF into LF, drops other
// CRs and stops at Ctrl-Z; writing sends each LF as CR LF.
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
// The first failure of a write (or 0); a failed write leaves the stream's
// later writes without effect.
int stream_result(const TextStream& stream);
// Writes what is buffered and closes; yields the first failure, or 0.
int close(TextStreamHandle& stream);

// ---- Byte files: no translation, no end mark. Every call leaves a result
// number in `result_code`.
class ByteFile;
struct ByteFileCloser {
  void operator()(ByteFile* file) const;
};
using ByteFileHandle = std::unique_ptr<ByteFile, ByteFileCloser>;

ByteFileHandle open_file(std::string_view name, int& result_code);    // read and write
ByteFileHandle create_file(std::string_view name, int& result_code);  // create or truncate
int read_block(ByteFile& file, void* buffer, int count, int& count_read);
int write_block(ByteFile& file, const void* data, int count);
// Room for `count` bytes at the file's position in its write buffer, for a
// caller that builds what it writes in place: the caller fills all of it,
// and the bytes go to the file with the buffer, at the latest when the file
// is closed or the program ends. Null when the buffer, handed to the file to
// make the room, could not be written; the result number tells why.
std::uint8_t* reserve_block(ByteFile& file, int count, int& result_code);
// Positions are 64-bit on the host, so that files past 4 GiB read right.
int seek(ByteFile& file, std::uint64_t position);
int close(ByteFileHandle& file);

// ---- Files by name.
int delete_file(std::string_view name);
// Replaces `to` when it exists: the step that makes a completed save final.
int rename_file(std::string_view from, std::string_view to);

// ---- Directories.
// Drive 0 is the current drive, 1 is A:, 3 is C:. A full path with drive
// letter and colon, ending in "\" only for the root; empty for no drive.
std::string current_directory(int drive);
int change_directory(std::string_view path);

struct FoundEntry {
  std::string name;  // 8.3 form
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
};
// Wildcard search ("*.DBF", "C:\DATA\*.*"). Attributes 0 finds plain files;
// the hidden, system and directory bits add those entries. Result 0 with
// `found` filled, or 2, 3 or 18 when nothing (more) matches.
int find_first(std::string_view mask, std::uint8_t attributes, FoundEntry& found);
int find_next(FoundEntry& found);

// ---- The PC printer service for printer 0: the status byte in the high
// byte, the byte passed in (0) in the low byte. 0x9000 when ready.
std::uint16_t printer_status();

// ---- Conventional memory: a budget of 560 KiB unless DOS_MEMORY says
// otherwise. A block counts against it until it is freed or destroyed.
class MemoryBlock {
 public:
  MemoryBlock() = default;
  MemoryBlock(MemoryBlock&& other) noexcept;
  MemoryBlock& operator=(MemoryBlock&& other) noexcept;
  ~MemoryBlock();
  explicit operator bool() const { return bytes_ != nullptr; }
  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  friend MemoryBlock allocate(std::size_t bytes);
  friend void free(MemoryBlock& block);
  void release();
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};
// An empty block when the budget has no room; the bytes start zeroed.
MemoryBlock allocate(std::size_t bytes);
void free(MemoryBlock& block);
std::size_t largest_free_block();

// ---- Program.
std::string environment(std::string_view name);
[[noreturn]] void exit_program(int code);

}  // namespace dos
