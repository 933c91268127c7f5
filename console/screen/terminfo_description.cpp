#include "console/screen/terminfo_description.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/descriptor_io.h"
#include "host/environment.h"
#include "host/file_descriptor.h"

namespace dos {
namespace {

// Entries with numbers of 16 bits and, since the extended format, of 32.
constexpr int legacy_magic = 0432;
constexpr int wide_numbers_magic = 01036;
constexpr std::size_t largest_entry_bytes = 32768;

// The bytes of an entry, read by position; a read outside them fails the
// reader, and every later read gives 0.
class EntryReader {
 public:
  explicit EntryReader(const std::vector<char>& entry) : entry_(entry) {}

  bool failed() const { return failed_; }
  std::size_t position() const { return position_; }
  void skip(std::size_t count) { position_ = within(count) ? position_ + count : fail(); }
  void align_to_even() { skip(position_ % 2); }

  int next_short() { return static_cast<std::int16_t>(next_unsigned(2)); }
  int next_number(std::size_t width) {
    return width == 2 ? static_cast<std::int16_t>(next_unsigned(2)) : static_cast<std::int32_t>(next_unsigned(4));
  }
  int next_byte() { return static_cast<std::int8_t>(next_unsigned(1)); }

 private:
  bool within(std::size_t count) const { return !failed_ && count <= entry_.size() - position_; }
  std::size_t fail() {
    failed_ = true;
    return position_;
  }
  std::uint32_t next_unsigned(std::size_t width) {
    if (!within(width)) {
      fail();
      return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t byte = 0; byte < width; ++byte) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(entry_[position_ + byte])) << (8 * byte);
    }
    position_ += width;
    return value;
  }

  const std::vector<char>& entry_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// The zero-terminated text at `offset` in the table of `table_bytes` bytes
// that starts at `table`; nothing when it is absent (negative) or runs past
// the table.
const char* text_in_table(const std::vector<char>& entry, std::size_t table, int table_bytes, int offset) {
  if (offset < 0 || offset >= table_bytes) {
    return nullptr;
  }
  const char* start = entry.data() + table + offset;
  return std::memchr(start, '\0', static_cast<std::size_t>(table_bytes - offset)) != nullptr ? start : nullptr;
}

struct PartCounts {
  int flags = 0;
  int numbers = 0;
  int strings = 0;
  int table_bytes = 0;
};

// The values of one part of an entry, the standard or the extended one,
// in the order of the part's names.
struct PartValues {
  std::vector<int> flags;           // 1 when set
  std::vector<int> numbers;         // negative when absent or cancelled
  std::vector<int> string_offsets;  // the same
  std::vector<int> name_offsets;    // the extended part names its own
  std::size_t table = 0;            // where the part's string table starts
};

PartValues read_part(EntryReader& reader, const PartCounts& counts, std::size_t number_width, bool names_its_own) {
  PartValues values;
  values.flags.resize(counts.flags);
  for (int& flag : values.flags) {
    flag = reader.next_byte();
  }
  reader.align_to_even();
  values.numbers.resize(counts.numbers);
  for (int& number : values.numbers) {
    number = reader.next_number(number_width);
  }
  values.string_offsets.resize(counts.strings);
  for (int& offset : values.string_offsets) {
    offset = reader.next_short();
  }
  if (names_its_own) {
    values.name_offsets.resize(counts.flags + counts.numbers + counts.strings);
    for (int& offset : values.name_offsets) {
      offset = reader.next_short();
    }
  }
  values.table = reader.position();
  reader.skip(counts.table_bytes);
  return values;
}

PartCounts read_counts(EntryReader& reader) {
  PartCounts counts;
  counts.flags = reader.next_short();
  counts.numbers = reader.next_short();
  counts.strings = reader.next_short();
  return counts;
}

bool counts_are_sound(const PartCounts& counts) {
  return counts.flags >= 0 && counts.numbers >= 0 && counts.strings >= 0 && counts.table_bytes >= 0;
}

enum class Kind { flag, number, string };

// Capability `index` of `kind` in `values`, added to the description under
// `name` when the entry holds it.
void add_capability(const PartValues& values, const std::vector<char>& entry, int table_bytes, Kind kind,
                    std::size_t index, std::string_view name, TerminfoDescription& description) {
  switch (kind) {
    case Kind::flag:
      if (index < values.flags.size() && values.flags[index] == 1) {
        description.flags.push_back(name);
      }
      break;
    case Kind::number:
      if (index < values.numbers.size() && values.numbers[index] >= 0) {
        description.numbers.emplace_back(name, values.numbers[index]);
      }
      break;
    case Kind::string:
      if (index < values.string_offsets.size()) {
        if (const char* text = text_in_table(entry, values.table, table_bytes, values.string_offsets[index])) {
          description.strings.emplace_back(name, text);
        }
      }
      break;
  }
}

struct StandardCapability {
  Kind kind;
  std::size_t index;  // its place among the standard ones of its kind
  std::string_view name;
};

// The standard capabilities the console reads; one it is to read must be
// added here.
constexpr StandardCapability standard_capabilities[] = {
    {Kind::flag, 1, "am"},        {Kind::flag, 4, "xenl"},      {Kind::number, 0, "cols"},
    {Kind::number, 2, "lines"},   {Kind::number, 13, "colors"}, {Kind::string, 1, "bel"},
    {Kind::string, 5, "clear"},   {Kind::string, 10, "cup"},    {Kind::string, 13, "civis"},
    {Kind::string, 16, "cnorm"},  {Kind::string, 26, "blink"},  {Kind::string, 27, "bold"},
    {Kind::string, 28, "smcup"},  {Kind::string, 34, "rev"},    {Kind::string, 36, "smul"},
    {Kind::string, 39, "sgr0"},   {Kind::string, 40, "rmcup"},  {Kind::string, 45, "flash"},
    {Kind::string, 359, "setaf"}, {Kind::string, 360, "setab"},
};

// The extended part's table holds its strings, then its names: the names
// start after the last string it holds.
void add_extended_part(EntryReader& reader, std::size_t number_width, TerminfoDescription& description) {
  reader.align_to_even();
  PartCounts counts = read_counts(reader);
  reader.next_short();  // the count of the table's items, which the offsets give as well
  counts.table_bytes = reader.next_short();
  if (reader.failed() || !counts_are_sound(counts)) {
    return;
  }
  const PartValues values = read_part(reader, counts, number_width, true);
  if (reader.failed()) {
    return;
  }
  const std::vector<char>& entry = description.entry;
  int names_start = 0;
  for (auto offset = values.string_offsets.rbegin(); offset != values.string_offsets.rend(); ++offset) {
    if (const char* text = text_in_table(entry, values.table, counts.table_bytes, *offset)) {
      names_start = *offset + static_cast<int>(std::strlen(text)) + 1;
      break;
    }
  }
  std::size_t name = 0;
  for (const auto& [kind, count] : {std::pair{Kind::flag, values.flags.size()},
                                    {Kind::number, values.numbers.size()},
                                    {Kind::string, values.string_offsets.size()}}) {
    for (std::size_t index = 0; index < count; ++index) {
      const char* text = text_in_table(entry, values.table + names_start, counts.table_bytes - names_start,
                                       values.name_offsets[name++]);
      if (text != nullptr && *text != '\0') {
        add_capability(values, entry, counts.table_bytes, kind, index, text, description);
      }
    }
  }
}

// A name that stays in the folder it is looked up in.
bool is_plain_type_name(const std::string& type) {
  return !type.empty() && type != "." && type != ".." && type.find('/') == std::string::npos;
}

std::vector<std::string> database_folders() {
  std::vector<std::string> folders;
  if (auto folder = host::environment_variable("TERMINFO"); folder && !folder->empty()) {
    folders.push_back(*folder);
  }
  if (auto home = host::environment_variable("HOME"); home && !home->empty()) {
    folders.push_back(*home + "/.terminfo");
  }
  const std::string listed = host::environment_variable("TERMINFO_DIRS").value_or("");
  for (std::size_t start = 0; start < listed.size();) {
    const std::size_t end = std::min(listed.find(':', start), listed.size());
    if (end > start) {
      folders.push_back(listed.substr(start, end - start));
    }
    start = end + 1;
  }
  for (const char* system_folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    folders.emplace_back(system_folder);
  }
  return folders;
}

// The bytes of a regular file of at most one entry's size; nothing when it
// cannot be read. A FIFO or a device never holds the program.
std::optional<std::vector<char>> entry_bytes(const std::string& path) {
  const host::FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::vector<char> bytes(static_cast<std::size_t>(std::clamp<off_t>(status.st_size, 0, largest_entry_bytes)));
  const ssize_t count = host::read_retrying(file.get(), bytes.data(), bytes.size());
  if (count <= 0) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

}  // namespace

std::optional<TerminfoDescription> parse_terminfo_entry(std::vector<char> entry) {
  TerminfoDescription description;
  description.entry = std::move(entry);
  EntryReader reader(description.entry);
  const int magic = reader.next_short();
  if (magic != legacy_magic && magic != wide_numbers_magic) {
    return std::nullopt;
  }
  const std::size_t number_width = magic == legacy_magic ? 2 : 4;
  const int names_bytes = reader.next_short();
  PartCounts counts = read_counts(reader);
  counts.table_bytes = reader.next_short();
  if (reader.failed() || names_bytes < 0 || !counts_are_sound(counts)) {
    return std::nullopt;
  }
  reader.skip(static_cast<std::size_t>(names_bytes));
  const PartValues values = read_part(reader, counts, number_width, false);
  if (reader.failed()) {
    return std::nullopt;
  }
  for (const StandardCapability& capability : standard_capabilities) {
    add_capability(values, description.entry, counts.table_bytes, capability.kind, capability.index, capability.name,
                   description);
  }
  add_extended_part(reader, number_width, description);
  return description;
}

std::optional<TerminfoDescription> read_terminfo_description(const std::string& type) {
  if (!is_plain_type_name(type)) {
    return std::nullopt;
  }
  static constexpr char hex_digits[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(type[0]);
  const std::string letter_folder(1, type[0]);
  const std::string hex_folder{hex_digits[first >> 4], hex_digits[first & 0x0F]};
  for (const std::string& folder : database_folders()) {
    for (const std::string& subfolder : {letter_folder, hex_folder}) {
      if (auto bytes = entry_bytes(folder + "/" + subfolder + "/" + type)) {
        if (auto description = parse_terminfo_entry(std::move(*bytes))) {
          return description;
        }
      }
    }
  }
  return std::nullopt;
}

bool has_flag(const TerminfoDescription& description, std::string_view name) {
  return std::find(description.flags.begin(), description.flags.end(), name) != description.flags.end();
}

int number_of(const TerminfoDescription& description, std::string_view name) {
  for (const auto& [number_name, value] : description.numbers) {
    if (number_name == name) {
      return value;
    }
  }
  return -1;
}

const char* string_of(const TerminfoDescription& description, std::string_view name) {
  for (const auto& [string_name, text] : description.strings) {
    if (string_name == name) {
      return text;
    }
  }
  return nullptr;
}

}  // namespace dos
