#include "console/dos/byte_file.h"

#include <aio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "console/dos/dos_paths.h"
#include "console/dos/dos_state.h"
#include "console/dos/host_files.h"
#include "console/dos/result_codes.h"
#include "host/shared_folders.h"

namespace dos {
namespace {

int write_whole(int descriptor, const std::uint8_t* bytes, std::size_t count, std::size_t at) {
  while (count > 0) {
    ssize_t written = ::pwrite(descriptor, bytes, count, static_cast<off_t>(at));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return dos_result_of_write_error(errno);
    }
    if (written == 0) {
      return result::disk_write_error;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
    at += static_cast<std::size_t>(written);
  }
  return 0;
}

// One block on its way to the file in the background (POSIX asynchronous
// I/O), so that the next one can be made while the system writes this one.
class BackgroundWrite {
 public:
  BackgroundWrite() = default;
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;
  ~BackgroundWrite() { finish(); }

  // Swaps `bytes` with the block written before and starts writing the
  // first `count` of them at `at`; yields the result of the block before.
  int start(int descriptor, std::vector<std::uint8_t>& bytes, std::size_t count, std::size_t at) {
    if (int failure = finish(); failure != 0) {
      return failure;
    }
    bytes_.swap(bytes);
    control_ = {};
    control_.aio_fildes = descriptor;
    control_.aio_buf = bytes_.data();
    control_.aio_nbytes = count;
    control_.aio_offset = static_cast<off_t>(at);
    if (::aio_write(&control_) == 0) {
      under_way_ = true;
      return 0;
    }
    return write_whole(descriptor, bytes_.data(), count, at);  // no background writes here
  }

  // Waits for the block under way; yields its result.
  int finish() {
    if (!under_way_) {
      return 0;
    }
    under_way_ = false;
    int error_number;
    while ((error_number = ::aio_error(&control_)) == EINPROGRESS) {
      const aiocb* list[] = {&control_};
      ::aio_suspend(list, 1, nullptr);
    }
    ssize_t written = ::aio_return(&control_);
    if (written < 0) {
      return dos_result_of_write_error(error_number);
    }
    std::size_t done = static_cast<std::size_t>(written);
    if (done == control_.aio_nbytes) {
      return 0;
    }
    if (done == 0) {
      return result::disk_write_error;
    }
    // The rest of a short write, written here, tells why it stopped.
    return write_whole(control_.aio_fildes, bytes_.data() + done, control_.aio_nbytes - done,
                       static_cast<std::size_t>(control_.aio_offset) + done);
  }

 private:
  aiocb control_{};
  std::vector<std::uint8_t> bytes_;
  bool under_way_ = false;
};

}  // namespace

// A byte file with a read cache, so that reads and seeks that stay inside
// the cached block cost no system call, and a write buffer, which goes to
// the file in the background when it is full.
class ByteFile {
 public:
  explicit ByteFile(int descriptor) : descriptor_(descriptor) {
    register_open_file(this, [this] {
      flush();
      give_back_unused_space();
    });
  }
  ~ByteFile() {
    unregister_open_file(this);
    finish();
  }

  int read(void* buffer, int count, int& count_read) {
    // Every write empties the cache, so a cached block is never older than
    // the file.
    if (cache_holds_all(position_, static_cast<std::size_t>(count))) {
      std::memcpy(buffer, cache_.data() + (position_ - cache_start_), static_cast<std::size_t>(count));
      position_ += static_cast<std::size_t>(count);
      count_read = count;
      return 0;
    }
    count_read = 0;
    if (int failure = flush(); failure != 0) {
      return failure;
    }
    auto* destination = static_cast<std::uint8_t*>(buffer);
    while (count_read < count) {
      if (!cache_holds(position_)) {
        if (int failure = fill_cache(); failure != 0) {
          return failure;
        }
        if (!cache_holds(position_)) {
          break;  // end of file
        }
      }
      std::size_t offset = position_ - cache_start_;
      std::size_t take = std::min(cache_.size() - offset, static_cast<std::size_t>(count - count_read));
      std::memcpy(destination + count_read, cache_.data() + offset, take);
      count_read += static_cast<int>(take);
      position_ += take;
    }
    return 0;
  }

  int read_at(std::uint64_t position, void* buffer, int count, int& count_read) const {
    auto* destination = static_cast<std::uint8_t*>(buffer);
    count_read = 0;
    while (count_read < count) {
      ssize_t got = ::pread(descriptor_, destination + count_read, static_cast<std::size_t>(count - count_read),
                            static_cast<off_t>(position + static_cast<std::uint64_t>(count_read)));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        return result::disk_read_error;
      }
      if (got == 0) {
        break;
      }
      count_read += static_cast<int>(got);
    }
    return 0;
  }

  int write(const void* data, int count) {
    if (pending_bytes_ == 0 && static_cast<std::size_t>(count) >= direct_write_bytes) {
      // A large block goes straight to the file, without a copy.
      cache_.clear();
      std::size_t at = position_;
      position_ += static_cast<std::size_t>(count);
      if (int failure = background_.finish(); failure != 0) {
        return failure;
      }
      return write_whole(descriptor_, static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(count), at);
    }
    int failure = 0;
    std::uint8_t* room = reserve(static_cast<std::size_t>(count), failure);
    if (room != nullptr) {
      std::memcpy(room, data, static_cast<std::size_t>(count));
    }
    return failure;
  }

  // Room for `count` bytes at the position in the write buffer; a buffer
  // too full for them is handed to the background write first. A failed
  // write, this block's or the one before, drops what the buffer holds: no
  // later byte reaches the file.
  std::uint8_t* reserve(std::size_t count, int& failure) {
    cache_.clear();
    failure = 0;
    if (pending_bytes_ + count > pending_.size()) {
      failure = hand_over_buffer(count);
      if (failure != 0) {
        return nullptr;
      }
    }
    if (pending_bytes_ == 0) {
      pending_start_ = position_;
    }
    std::uint8_t* room = pending_.data() + pending_bytes_;
    pending_bytes_ += count;
    position_ += count;
    return room;
  }

  // Starts writing the buffer in the background and takes an empty one
  // with room for `count` bytes.
  int hand_over_buffer(std::size_t count) {
    int failure = 0;
    if (pending_bytes_ > 0) {
      failure = background_.start(descriptor_, pending_, pending_bytes_, pending_start_);
    }
    pending_bytes_ = 0;
    if (failure == 0) {
      pending_.resize(std::max(buffer_bytes, count));
    }
    return failure;
  }

  // Space taken on the disk in one go costs the file system less than
  // space taken block by block as the writes come.
  void reserve_space(std::uint64_t bytes) {
    if (::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(position_), static_cast<off_t>(bytes)) == 0) {
      space_reserved_ = true;
    }
  }

  std::uint64_t size() const {
    struct stat status {};
    return ::fstat(descriptor_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }

  int seek(std::uint64_t position) {
    if (int failure = flush(); failure != 0) {
      return failure;
    }
    position_ = position;
    return 0;
  }

  int finish() {
    int failure = flush();
    give_back_unused_space();
    if (descriptor_ >= 0 && ::close(descriptor_) != 0 && failure == 0) {
      failure = result::disk_write_error;
    }
    descriptor_ = -1;
    return failure;
  }

 private:
  // A read block small enough to stay in the processor's cache; write
  // blocks large enough that handing them to the background costs little.
  static constexpr std::size_t cache_bytes = 64 * 1024;
  static constexpr std::size_t buffer_bytes = 256 * 1024;
  static constexpr std::size_t direct_write_bytes = 64 * 1024;

  bool cache_holds(std::size_t position) const {
    return position >= cache_start_ && position < cache_start_ + cache_.size();
  }

  bool cache_holds_all(std::size_t position, std::size_t count) const {
    return position >= cache_start_ && position - cache_start_ + count <= cache_.size();
  }

  int fill_cache() {
    cache_.resize(cache_bytes);
    cache_start_ = position_;
    ssize_t got;
    do {
      got = ::pread(descriptor_, cache_.data(), cache_.size(), static_cast<off_t>(position_));
    } while (got < 0 && errno == EINTR);
    cache_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return got < 0 ? result::disk_read_error : 0;
  }

  // Everything written reaches the file before this returns.
  int flush() {
    int failure = background_.finish();
    if (failure == 0 && pending_bytes_ > 0) {
      failure = write_whole(descriptor_, pending_.data(), pending_bytes_, pending_start_);
    }
    pending_bytes_ = 0;
    return failure;
  }

  // Reserved space past the file's end, left over when fewer bytes were
  // written than it was reserved for, goes back to the disk. Where it
  // cannot, the space stays taken past the end of a file that is whole.
  void give_back_unused_space() {
    if (space_reserved_) {
      int ignored = ::ftruncate(descriptor_, static_cast<off_t>(size()));
      (void)ignored;
    }
    space_reserved_ = false;
  }

  int descriptor_ = -1;
  bool space_reserved_ = false;
  std::size_t position_ = 0;
  std::vector<std::uint8_t> cache_;
  std::size_t cache_start_ = 0;
  std::vector<std::uint8_t> pending_;  // of which the first pending_bytes_ wait for the file
  std::size_t pending_bytes_ = 0;
  std::size_t pending_start_ = 0;
  BackgroundWrite background_;
};

void ByteFileCloser::operator()(ByteFile* file) const { delete file; }

namespace {

ByteFileHandle open_host_file(std::string_view name, LastComponent last, int flags, int& result_code) {
  ResolvedPath path = resolve_dos_path(dos_state(), name, last);
  result_code = path.result;
  if (result_code != 0) {
    return nullptr;
  }
  int descriptor = -1;
  if ((flags & O_ACCMODE) == O_RDONLY) {
    descriptor = ::open(path.host_path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
      result_code = dos_result_of_open_error(errno);
    }
  } else {
    host::OpenedFile opened = host::open_for_writing(path.host_path, flags, 0644);
    result_code = dos_result_of(opened.outcome);
    descriptor = opened.file.release();
  }
  if (descriptor < 0) {
    return nullptr;
  }
  return ByteFileHandle(new ByteFile(descriptor));
}

// Files are also used by tools that run no program on the console.
void count_file_work() {
  if (dos_installed()) {
    dos_state().work_done();
  }
}

}  // namespace

ByteFileHandle open_file(std::string_view name, int& result_code) {
  return open_host_file(name, LastComponent::must_exist, O_RDWR, result_code);
}

ByteFileHandle open_file_for_reading(std::string_view name, int& result_code) {
  return open_host_file(name, LastComponent::must_exist, O_RDONLY, result_code);
}

ByteFileHandle create_file(std::string_view name, int& result_code) {
  return open_host_file(name, LastComponent::may_be_new, O_RDWR | O_CREAT | O_TRUNC, result_code);
}

int read_block(ByteFile& file, void* buffer, int count, int& count_read) {
  count_file_work();
  return file.read(buffer, count, count_read);
}

int read_block_at(const ByteFile& file, std::uint64_t position, void* buffer, int count, int& count_read) {
  return file.read_at(position, buffer, count, count_read);
}

int write_block(ByteFile& file, const void* data, int count) {
  count_file_work();
  return file.write(data, count);
}

std::uint8_t* reserve_block(ByteFile& file, int count, int& result_code) {
  count_file_work();
  return file.reserve(static_cast<std::size_t>(count), result_code);
}

void reserve_space(ByteFile& file, std::uint64_t bytes) { file.reserve_space(bytes); }

std::uint64_t file_size(const ByteFile& file) { return file.size(); }

int seek(ByteFile& file, std::uint64_t position) { return file.seek(position); }

int close(ByteFileHandle& file) {
  if (!file) {
    return result::invalid_handle;
  }
  int failure = file->finish();
  file.reset();
  return failure;
}

}  // namespace dos
