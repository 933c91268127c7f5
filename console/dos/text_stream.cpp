#include "console/dos/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <memory>

#include "console/dos/dos_paths.h"
#include "console/dos/dos_state.h"
#include "console/dos/host_files.h"
#include "console/dos/line_ends.h"
#include "console/dos/printer.h"
#include "console/dos/result_codes.h"
#include "host/formatted_text.h"
#include "host/shared_folders.h"

namespace dos {
namespace {

constexpr int end_of_data_mark = 0x1A;  // Ctrl-Z

}  // namespace

class TextStream {
 public:
  TextStream(int descriptor, std::unique_ptr<PrinterDevice> printer)
      : descriptor_(descriptor), printer_(std::move(printer)) {
    register_open_file(this, [this] { flush(); });
  }
  ~TextStream() {
    unregister_open_file(this);
    finish();
  }

  // The next character with CRs dropped; -1 at the end of the data. It
  // stays the next one until it is taken.
  int peek_character() {
    if (input_position_ < input_size_) {
      const unsigned char byte = input_[input_position_];
      if (byte != '\r' && byte != end_of_data_mark) {
        return byte;
      }
    }
    return peek_past_block_edge();
  }

  int next_character() {
    const int character = peek_character();
    if (character >= 0) {
      ++input_position_;
    }
    return character;
  }

  // The block's bytes from the next character on, CRs and a Ctrl-Z among
  // them, for readers that take a run of bytes at a time.
  std::string_view unread_bytes() const { return {input_.get() + input_position_, input_size_ - input_position_}; }
  void skip_bytes(std::size_t count) { input_position_ += count; }

  void write(std::string_view text) {
    append_with_dos_line_ends(output_, text);
    if (output_.size() >= buffer_bytes) {
      flush();
    }
  }

  int failure() const { return failure_; }

  void flush() {
    if (output_.empty() || failure_ != 0) {
      output_.clear();
      return;
    }
    if (printer_) {
      if (!printer_->send(output_)) {
        failure_ = result::device_write_fault;
      }
    } else if (int error = write_all(descriptor_, output_); error != 0) {
      failure_ = dos_result_of_write_error(error);
    }
    output_.clear();
  }

  int finish() {
    flush();
    if (printer_ && !printer_->finish() && failure_ == 0) {
      failure_ = result::device_write_fault;
    }
    printer_.reset();
    if (descriptor_ >= 0 && ::close(descriptor_) != 0 && failure_ == 0) {
      failure_ = result::disk_write_error;
    }
    descriptor_ = -1;
    return failure_;
  }

 private:
  static constexpr std::size_t buffer_bytes = 64 * 1024;

  // The next character where the block holds none that is plainly one:
  // CRs are skipped, a Ctrl-Z ends the data, and the next block is read.
  [[gnu::noinline]] int peek_past_block_edge() {
    for (;;) {
      if (input_position_ < input_size_) {
        const unsigned char byte = input_[input_position_];
        if (byte == '\r') {
          ++input_position_;
          continue;
        }
        if (byte != end_of_data_mark) {
          return byte;
        }
        end_data();
      }
      if (!refill()) {
        return -1;
      }
    }
  }

  void end_data() {
    at_end_ = true;
    input_size_ = 0;
    input_position_ = 0;
  }

  // False at the end of the data.
  bool refill() {
    if (at_end_) {
      return false;
    }
    if (!input_) {
      input_ = std::make_unique_for_overwrite<char[]>(buffer_bytes);
    }
    ssize_t count = read_retrying(descriptor_, input_.get(), buffer_bytes);
    // A read that fails is not the end of the data: the caller must be
    // able to tell a cut file from a whole one.
    if (count < 0 && failure_ == 0) {
      failure_ = result::disk_read_error;
    }
    if (count <= 0) {
      end_data();
      return false;
    }
    input_size_ = static_cast<std::size_t>(count);
    input_position_ = 0;
    return true;
  }

  int descriptor_ = -1;
  std::unique_ptr<PrinterDevice> printer_;
  std::unique_ptr<char[]> input_;  // a block of buffer_bytes, of which input_size_ were read
  std::size_t input_size_ = 0;
  std::size_t input_position_ = 0;
  bool at_end_ = false;
  std::string output_;
  int failure_ = 0;
};

void TextStreamCloser::operator()(TextStream* stream) const { delete stream; }

namespace {

bool is_printer_name(std::string_view name) {
  std::string upper;
  for (char character : name) {
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
  }
  return upper == "PRN" || upper == "PRN:" || upper == "LPT1" || upper == "LPT1:";
}

bool is_blank(int character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\v' || character == '\f';
}

bool is_digit(int character) { return character >= '0' && character <= '9'; }

// The count of bytes at the front of `bytes` that `wanted` accepts.
template <typename Accepts>
std::size_t leading_bytes(std::string_view bytes, std::size_t most, Accepts wanted) {
  std::size_t count = 0;
  while (count < std::min(most, bytes.size()) && wanted(static_cast<unsigned char>(bytes[count]))) {
    ++count;
  }
  return count;
}

void skip_blanks(TextStream& stream) {
  do {
    stream.skip_bytes(
        leading_bytes(stream.unread_bytes(), SIZE_MAX, [](int byte) { return is_blank(byte) || byte == '\r'; }));
  } while (is_blank(stream.peek_character()));
}

// The digits from the next character on, CRs among them dropped; at least
// one digit is next.
long long read_digits(TextStream& stream) {
  long long number = 0;
  do {
    stream.skip_bytes(leading_bytes(stream.unread_bytes(), SIZE_MAX, [&number](int byte) {
      if (is_digit(byte)) {
        number = std::min<long long>(number * 10 + (byte - '0'), INT_MAX);
      }
      return is_digit(byte) || byte == '\r';
    }));
  } while (is_digit(stream.peek_character()));
  return number;
}

}  // namespace

TextStreamHandle open_text(std::string_view name, std::string_view mode, int& result_code) {
  DosState& state = dos_state();
  bool writing = mode == "w";
  if (writing && is_printer_name(name)) {
    std::unique_ptr<PrinterDevice> printer = connect_printer(state);
    result_code = printer ? result::success : result::device_write_fault;
    if (!printer) {
      return nullptr;
    }
    return TextStreamHandle(new TextStream(-1, std::move(printer)));
  }
  ResolvedPath path = resolve_dos_path(state, name, writing ? LastComponent::may_be_new : LastComponent::must_exist);
  result_code = path.result;
  if (result_code != 0) {
    return nullptr;
  }
  if (writing) {
    host::OpenedFile opened = host::open_for_writing(path.host_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    result_code = dos_result_of(opened.outcome);
    if (!opened.file) {
      return nullptr;
    }
    return TextStreamHandle(new TextStream(opened.file.release(), nullptr));
  }
  // A FIFO or a device must not hold the program at its opening: the open
  // never waits, and only a regular file is read (a folder opens for
  // reading on the host too, but it is not a file).
  int descriptor = ::open(path.host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    result_code = dos_result_of_open_error(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    result_code = result::access_denied;
    return nullptr;
  }
  return TextStreamHandle(new TextStream(descriptor, nullptr));
}

TextStreamHandle open_text(std::string_view name, std::string_view mode) {
  int ignored = 0;
  return open_text(name, mode, ignored);
}

std::optional<std::string> read_line(TextStream& stream, int limit) {
  if (stream.peek_character() < 0) {
    return std::nullopt;
  }
  std::string line;
  while (static_cast<int>(line.size()) < limit - 1) {
    const int character = stream.peek_character();
    if (character < 0) {
      break;
    }
    if (character == '\n') {
      line.push_back('\n');
      stream.skip_bytes(1);
      break;
    }
    const std::string_view bytes = stream.unread_bytes();
    const std::size_t run = leading_bytes(bytes, static_cast<std::size_t>(limit - 1) - line.size(), [](int byte) {
      return byte != '\r' && byte != '\n' && byte != end_of_data_mark;
    });
    line.append(bytes.substr(0, run));
    stream.skip_bytes(run);
  }
  return line;
}

int scan(TextStream& stream, const char* format, int& value) {
  skip_blanks(stream);
  if (stream.peek_character() < 0) {
    return -1;
  }
  bool negative = false;
  if (stream.peek_character() == '-' || stream.peek_character() == '+') {
    negative = stream.next_character() == '-';
  }
  if (!is_digit(stream.peek_character())) {
    return 0;
  }
  const long long number = read_digits(stream);
  value = static_cast<int>(negative ? -number : number);
  if (std::string_view(format).ends_with("\n")) {
    skip_blanks(stream);
  }
  return 1;
}

void print(TextStream& stream, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  stream.write(host::format_arguments(format, arguments));
  va_end(arguments);
}

void write_text(TextStream& stream, std::string_view text) { stream.write(text); }

int stream_result(const TextStream& stream) { return stream.failure(); }

int close(TextStreamHandle& stream) {
  if (!stream) {
    return result::file_not_open;
  }
  int failure = stream->finish();
  stream.reset();
  return failure;
}

}  // namespace dos
