// Byte files: no translation, no end mark. Every call leaves a DOS result
// number in `result_code` or yields one.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace dos {

class ByteFile;
struct ByteFileCloser {
  void operator()(ByteFile* file) const;
};
using ByteFileHandle = std::unique_ptr<ByteFile, ByteFileCloser>;

ByteFileHandle open_file(std::string_view name, int& result_code);  // read and write
// For reading only, so that a read-only file opens as well.
ByteFileHandle open_file_for_reading(std::string_view name, int& result_code);
ByteFileHandle create_file(std::string_view name, int& result_code);  // create or truncate
int read_block(ByteFile& file, void* buffer, int count, int& count_read);
// Reads at `position` straight from the file, leaving the file's position
// and read cache alone, so that several threads may read a file that no one
// writes meanwhile at once. `count_read` falls short at the end of the file.
int read_block_at(const ByteFile& file, std::uint64_t position, void* buffer, int count, int& count_read);
int write_block(ByteFile& file, const void* data, int count);
// Room for `count` bytes at the file's position in its write buffer, for a
// caller that builds what it writes in place: the caller fills all of it,
// and the bytes go to the file with the buffer, at the latest when the file
// is closed or the program ends. Null when the buffer, handed to the file to
// make the room, could not be written; the result number tells why.
std::uint8_t* reserve_block(ByteFile& file, int count, int& result_code);
// Takes the disk space for `bytes` more from the file's position, where
// the file system can, without changing the file: a hint for a caller that
// knows how much it will write. What is not written is given back when the
// file is closed.
void reserve_space(ByteFile& file, std::uint64_t bytes);
// The bytes the file holds on the disk (what is still buffered not counted).
std::uint64_t file_size(const ByteFile& file);
// Positions are 64-bit on the host, so that files past 4 GiB read right.
int seek(ByteFile& file, std::uint64_t position);
int close(ByteFileHandle& file);

}  // namespace dos
