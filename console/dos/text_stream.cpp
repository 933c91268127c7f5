#include "console/dos/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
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

// How the reading of numbers takes each byte: blanks are skipped before and
// after a number, and CRs are dropped wherever they are.
enum ByteClass : std::uint8_t { blank_byte = 1, digit_byte = 2, dropped_byte = 4 };

constexpr std::array<std::uint8_t, 256> byte_classes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned char blank : {' ', '\t', '\n', '\v', '\f'}) {
    classes[blank] = blank_byte;
  }
  for (unsigned char digit = '0'; digit <= '9'; ++digit) {
    classes[digit] = digit_byte;
  }
  classes['\r'] = dropped_byte;
  return classes;
}();

std::uint8_t class_of(char byte) { return byte_classes[static_cast<unsigned char>(byte)]; }

// Of a character as peek_character gives it, -1 included.
bool is_blank(int character) { return character >= 0 && byte_classes[character] == blank_byte; }
bool is_digit(int character) { return character >= 0 && byte_classes[character] == digit_byte; }

// Where the blanks and CRs of `bytes` from `start` on end.
std::size_t end_of_blanks(std::string_view bytes, std::size_t start) {
  std::size_t end = start;
  while (end < bytes.size() && (class_of(bytes[end]) & (blank_byte | dropped_byte)) != 0) {
    ++end;
  }
  return end;
}

// Takes the digits of `bytes` from `start` on into `number`, CRs among them
// dropped; the number stays at INT_MAX once it would pass it. Yields where
// they end. Inline: a call would cost as much as the loop for the few
// digits of a number.
inline std::size_t take_digits(std::string_view bytes, std::size_t start, long long& number) {
  std::size_t end = start;
  for (; end < bytes.size(); ++end) {
    const std::uint8_t byte_class = class_of(bytes[end]);
    if (byte_class == digit_byte) {
      number = std::min<long long>(number * 10 + (bytes[end] - '0'), INT_MAX);
    } else if (byte_class != dropped_byte) {
      break;
    }
  }
  return end;
}

void skip_blanks(TextStream& stream) {
  for (;;) {
    const std::string_view bytes = stream.unread_bytes();
    const std::size_t count = end_of_blanks(bytes, 0);
    stream.skip_bytes(count);
    if (count < bytes.size() || !is_blank(stream.peek_character())) {
      return;
    }
  }
}

// The digits from the next character on, CRs among them dropped; at least
// one digit is next.
long long read_digits(TextStream& stream) {
  long long number = 0;
  for (;;) {
    const std::string_view bytes = stream.unread_bytes();
    const std::size_t count = take_digits(bytes, 0, number);
    stream.skip_bytes(count);
    if (count < bytes.size() || !is_digit(stream.peek_character())) {
      return number;
    }
  }
}

enum class BlanksAfter { kept, skipped };

// A LF in the format skips the blanks after the number. The format is a
// few bytes long: a loop here costs less than the call of strchr.
BlanksAfter blanks_after_in(const char* format) {
  for (; *format != '\0'; ++format) {
    if (*format == '\n') {
      return BlanksAfter::skipped;
    }
  }
  return BlanksAfter::kept;
}

// Reads a number with the blanks before and after it from the block read
// last, where it can see at once where they end. False, with nothing taken,
// where they reach the block's end (the next block may go on with them) or
// no digit follows the blanks and the sign (a Ctrl-Z, a CR after the sign,
// a name): scan_by_characters reads those.
bool scan_within_block(TextStream& stream, BlanksAfter blanks_after, int& value) {
  const std::string_view bytes = stream.unread_bytes();
  std::size_t end = end_of_blanks(bytes, 0);
  const bool negative = end < bytes.size() && bytes[end] == '-';
  if (end < bytes.size() && (bytes[end] == '-' || bytes[end] == '+')) {
    ++end;
  }
  if (end == bytes.size() || class_of(bytes[end]) != digit_byte) {
    return false;
  }
  long long number = 0;
  end = take_digits(bytes, end, number);
  if (blanks_after == BlanksAfter::skipped) {
    end = end_of_blanks(bytes, end);
  }
  if (end == bytes.size()) {
    return false;
  }
  stream.skip_bytes(end);
  value = static_cast<int>(negative ? -number : number);
  return true;
}

// The reading of a number character by character, for what
// scan_within_block leaves: the block's edge, CRs after a sign, a Ctrl-Z,
// the end of the data, no digit. Not inlined, so that scan keeps no
// registers for it on its quick way.
[[gnu::noinline]] int scan_by_characters(TextStream& stream, BlanksAfter blanks_after, int& value) {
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
  if (blanks_after == BlanksAfter::skipped) {
    skip_blanks(stream);
  }
  return 1;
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
    const std::size_t most = std::min(bytes.size(), static_cast<std::size_t>(limit - 1) - line.size());
    std::size_t run = 0;
    while (run < most && bytes[run] != '\r' && bytes[run] != '\n' && bytes[run] != end_of_data_mark) {
      ++run;
    }
    line.append(bytes.substr(0, run));
    // A CR after the run is dropped here rather than by the next peek.
    stream.skip_bytes(run < bytes.size() && bytes[run] == '\r' ? run + 1 : run);
  }
  return line;
}

int scan(TextStream& stream, const char* format, int& value) {
  const BlanksAfter blanks_after = blanks_after_in(format);
  if (scan_within_block(stream, blanks_after, value)) {
    return 1;
  }
  return scan_by_characters(stream, blanks_after, value);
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
