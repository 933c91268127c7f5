#include "console/system_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "console/dos_paths.h"
#include "console/file_replacement.h"
#include "console/host_files.h"
#include "console/platform_state.h"
#include "console/printer.h"

namespace dos {

// A byte file with a read cache, so that reads and seeks that stay inside
// the cached block cost no system call, and a write buffer.
class ByteFile {
 public:
  explicit ByteFile(int descriptor) : descriptor_(descriptor) {
    register_open_file(this, [this] { flush(); });
  }
  ~ByteFile() {
    unregister_open_file(this);
    finish();
  }

  int read(void* buffer, int count, int& count_read) {
    count_read = 0;
    if (int failure = flush(); failure != 0) return failure;
    auto* destination = static_cast<std::uint8_t*>(buffer);
    while (count_read < count) {
      if (!cache_holds(position_)) {
        if (int failure = fill_cache(); failure != 0) return failure;
        if (!cache_holds(position_)) break;  // end of file
      }
      std::size_t offset = position_ - cache_start_;
      std::size_t take = std::min(cache_.size() - offset, static_cast<std::size_t>(count - count_read));
      std::memcpy(destination + count_read, cache_.data() + offset, take);
      count_read += static_cast<int>(take);
      position_ += take;
    }
    return 0;
  }

  int write(const void* data, int count) {
    if (pending_bytes_ == 0 && static_cast<std::size_t>(count) >= buffer_bytes) {
      // A large block goes straight to the file, without a copy.
      cache_.clear();
      std::size_t at = position_;
      position_ += static_cast<std::size_t>(count);
      return write_at(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(count), at);
    }
    int failure = 0;
    std::uint8_t* room = reserve(static_cast<std::size_t>(count), failure);
    if (room != nullptr) std::memcpy(room, data, static_cast<std::size_t>(count));
    return failure;
  }

  // Room for `count` bytes at the position in the write buffer; a buffer
  // too full for them goes to the file first.
  std::uint8_t* reserve(std::size_t count, int& failure) {
    cache_.clear();
    failure = 0;
    if (pending_bytes_ + count > pending_.size()) {
      failure = flush();
      if (failure != 0) return nullptr;
      pending_.resize(std::max(buffer_bytes, count));
    }
    if (pending_bytes_ == 0) pending_start_ = position_;
    std::uint8_t* room = pending_.data() + pending_bytes_;
    pending_bytes_ += count;
    position_ += count;
    return room;
  }

  int seek(std::uint64_t position) {
    if (int failure = flush(); failure != 0) return failure;
    position_ = position;
    return 0;
  }

  int finish() {
    int failure = flush();
    if (descriptor_ >= 0 && ::close(descriptor_) != 0 && failure == 0) failure = result::disk_write_error;
    descriptor_ = -1;
    return failure;
  }

 private:
  static constexpr std::size_t buffer_bytes = 64 * 1024;

  bool cache_holds(std::size_t position) const {
    return position >= cache_start_ && position < cache_start_ + cache_.size();
  }

  int fill_cache() {
    cache_.resize(buffer_bytes);
    cache_start_ = position_;
    ssize_t got;
    do {
      got = ::pread(descriptor_, cache_.data(), cache_.size(), static_cast<off_t>(position_));
    } while (got < 0 && errno == EINTR);
    cache_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return got < 0 ? result::disk_read_error : 0;
  }

  int flush() {
    if (pending_bytes_ == 0) return 0;
    int failure = write_at(pending_.data(), pending_bytes_, pending_start_);
    pending_bytes_ = 0;
    return failure;
  }

  int write_at(const std::uint8_t* bytes, std::size_t count, std::size_t at) {
    while (count > 0) {
      ssize_t written = ::pwrite(descriptor_, bytes, count, static_cast<off_t>(at));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return dos_result_of_write_error(errno);
      if (written == 0) return result::disk_write_error;
      bytes += written;
      count -= static_cast<std::size_t>(written);
      at += static_cast<std::size_t>(written);
    }
    return 0;
  }

  int descriptor_ = -1;
  std::size_t position_ = 0;
  std::vector<std::uint8_t> cache_;
  std::size_t cache_start_ = 0;
  std::vector<std::uint8_t> pending_;  // of which the first pending_bytes_ wait for the file
  std::size_t pending_bytes_ = 0;
  std::size_t pending_start_ = 0;
};

void ByteFileCloser::operator()(ByteFile* file) const { delete file; }

namespace {

ByteFileHandle open_host_file(std::string_view name, LastComponent last, int flags, int& result_code) {
  ResolvedPath path = resolve_dos_path(platform(), name, last);
  result_code = path.result;
  if (result_code != 0) return nullptr;
  if (is_read_only(path.host_path)) {
    result_code = result::access_denied;  // every byte file is opened for writing
    return nullptr;
  }
  int descriptor = ::open(path.host_path.c_str(), flags | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    result_code = dos_result_of_open_error(errno);
    return nullptr;
  }
  return ByteFileHandle(new ByteFile(descriptor));
}

bool is_directory(const std::string& host_path) {
  struct stat status {};
  return ::stat(host_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_drive_mapped(const PlatformState& state, char drive) {
  return state.settings.drive_directories.contains(drive);
}

// A name or pattern in the 11 characters of a directory entry: the base
// padded to 8, the extension to 3, "*" filling its part with "?".
std::string directory_entry_form(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto expand = [](std::string_view part, std::size_t width) {
    std::string expanded;
    for (char character : part) {
      if (expanded.size() == width) break;
      if (character == '*') {
        expanded.resize(width, '?');
        break;
      }
      expanded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
    }
    expanded.resize(width, ' ');
    return expanded;
  };
  return expand(base, 8) + expand(extension, 3);
}

bool matches_pattern(const std::string& name, const std::string& pattern) {
  std::string name_form = directory_entry_form(name);
  std::string pattern_form = directory_entry_form(pattern);
  for (std::size_t index = 0; index < name_form.size(); ++index) {
    if (pattern_form[index] != '?' && pattern_form[index] != name_form[index]) return false;
  }
  return true;
}

std::uint8_t attributes_of(const std::string& host_path, const std::string& host_name, std::uint32_t& size) {
  struct stat status {};
  if (::stat(host_path.c_str(), &status) != 0) return 0;
  std::uint8_t attributes = 0;
  if (S_ISDIR(status.st_mode)) {
    attributes |= attribute::directory;
  } else {
    attributes |= attribute::archive;
    size = static_cast<std::uint32_t>(std::min<off_t>(status.st_size, UINT32_MAX));
  }
  if (is_read_only(host_path)) attributes |= attribute::read_only;
  if (host_name.starts_with(".")) attributes |= attribute::hidden;
  return attributes;
}

// Plain files always match; hidden, system and directory entries only when
// the search asks for them.
bool wanted_by_search(std::uint8_t attributes, std::uint8_t search_attributes) {
  constexpr std::uint8_t special = attribute::hidden | attribute::system | attribute::directory;
  return (attributes & special & ~search_attributes) == 0;
}

std::size_t memory_cost(std::size_t bytes) { return (bytes + 15) / 16 * 16; }

}  // namespace

ByteFileHandle open_file(std::string_view name, int& result_code) {
  return open_host_file(name, LastComponent::must_exist, O_RDWR, result_code);
}

ByteFileHandle create_file(std::string_view name, int& result_code) {
  return open_host_file(name, LastComponent::may_be_new, O_RDWR | O_CREAT | O_TRUNC, result_code);
}

// Files are also used by tools that run no program on the console.
void count_file_work() {
  if (platform_installed()) note_work(platform());
}

int read_block(ByteFile& file, void* buffer, int count, int& count_read) {
  count_file_work();
  return file.read(buffer, count, count_read);
}

int write_block(ByteFile& file, const void* data, int count) {
  count_file_work();
  return file.write(data, count);
}

std::uint8_t* reserve_block(ByteFile& file, int count, int& result_code) {
  count_file_work();
  return file.reserve(static_cast<std::size_t>(count), result_code);
}

int seek(ByteFile& file, std::uint64_t position) { return file.seek(position); }

int close(ByteFileHandle& file) {
  if (!file) return result::invalid_handle;
  int failure = file->finish();
  file.reset();
  return failure;
}

int delete_file(std::string_view name) {
  ResolvedPath path = resolve_dos_path(platform(), name, LastComponent::must_exist);
  if (path.result != 0) return path.result;
  return ::unlink(path.host_path.c_str()) == 0 ? 0 : dos_result_of_open_error(errno);
}

int rename_file(std::string_view from, std::string_view to) {
  ResolvedPath source = resolve_dos_path(platform(), from, LastComponent::must_exist);
  if (source.result != 0) return source.result;
  ResolvedPath target = resolve_dos_path(platform(), to, LastComponent::may_be_new);
  if (target.result != 0) return target.result;
  if (source.drive != target.drive) return 17;  // not the same device
  return ::rename(source.host_path.c_str(), target.host_path.c_str()) == 0 ? 0 : dos_result_of_open_error(errno);
}

std::string current_directory(int drive) {
  const PlatformState& state = platform();
  char letter = drive == 0 ? state.current_drive : static_cast<char>('A' + drive - 1);
  if (!is_drive_mapped(state, letter)) return {};
  auto current = state.current_directories.find(letter);
  std::string directory = current == state.current_directories.end()
                              ? ""
                              : dos_directory_of(state.settings.drive_directories.at(letter), current->second);
  return std::string(1, letter) + ":" + (directory.empty() ? "\\" : directory);
}

int change_directory(std::string_view path) {
  PlatformState& state = platform();
  if (path.empty()) return 0;
  if (path.size() >= 2 && path[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (!is_drive_mapped(state, drive)) return result::invalid_drive;
    state.current_drive = drive;
    if (path.size() == 2) return 0;
  }
  ResolvedPath resolved = resolve_dos_path(state, path, LastComponent::must_exist);
  if (resolved.result == result::invalid_drive) return resolved.result;
  if (resolved.result != 0 || !is_directory(resolved.host_path)) return result::path_not_found;
  state.current_directories[resolved.drive] = resolved.host_components;
  return 0;
}

int find_first(std::string_view mask, std::uint8_t search_attributes, FoundEntry& found) {
  PlatformState& state = platform();
  state.search = {};
  std::size_t split = mask.find_last_of("\\/:");
  std::string_view directory = split == std::string_view::npos ? std::string_view{} : mask.substr(0, split + 1);
  std::string pattern(split == std::string_view::npos ? mask : mask.substr(split + 1));
  ResolvedPath resolved = resolve_dos_path(state, directory, LastComponent::must_exist);
  if (resolved.result != 0 || !is_directory(resolved.host_path)) return result::path_not_found;
  for (const DosDirectoryEntry& entry : list_directory(resolved.host_path)) {
    if (!matches_pattern(entry.dos_name, pattern)) continue;
    std::uint32_t size = 0;
    std::uint8_t attributes = attributes_of(resolved.host_path + "/" + entry.host_name, entry.host_name, size);
    if (wanted_by_search(attributes, search_attributes))
      state.search.matches.push_back({entry.dos_name, attributes, size});
  }
  return find_next(found);
}

int find_next(FoundEntry& found) {
  DirectorySearch& search = platform().search;
  if (search.next >= search.matches.size()) return result::no_more_files;
  found = search.matches[search.next++];
  return 0;
}

std::uint16_t printer_status() { return printer_ready(platform()) ? 0x9000 : 0x0800; }

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MemoryBlock::~MemoryBlock() { release(); }

void MemoryBlock::release() {
  if (!bytes_) return;
  if (platform_installed()) {
    std::size_t& in_use = platform().memory_in_use;
    in_use -= std::min(in_use, memory_cost(size_));
  }
  bytes_.reset();
  size_ = 0;
}

MemoryBlock allocate(std::size_t bytes) {
  MemoryBlock block;
  if (memory_cost(bytes) > largest_free_block()) return block;
  block.bytes_ = std::make_unique<std::uint8_t[]>(bytes == 0 ? 1 : bytes);
  block.size_ = bytes;
  platform().memory_in_use += memory_cost(bytes);
  return block;
}

void free(MemoryBlock& block) { block.release(); }

std::size_t largest_free_block() {
  const PlatformState& state = platform();
  return state.settings.memory_bytes - std::min(state.settings.memory_bytes, state.memory_in_use);
}

std::string environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string{} : std::string(value);
}

void exit_program(int code) {
  PlatformState& state = platform();
  for (auto& [file, flush] : state.open_file_flushers) flush();
  place_cursor_in_image(state);
  state.backend->end_program(state.screen, code, {});
  std::abort();  // a backend never returns from the end of the program
}

}  // namespace dos
