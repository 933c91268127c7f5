#include "quilldex/record_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "quilldex/quilldex_state.h"

namespace quilldex {
namespace {

constexpr std::size_t date_width = 8;         // YYYYMMDD
constexpr std::size_t date_value_width = 10;  // MM/DD/YYYY
constexpr std::array<std::uint8_t, 2> line_end = {'\r', '\n'};

// Separators are copied from a word of blanks: none is longer than 11.
constexpr std::size_t blank_word_bytes = 16;
constexpr std::array<std::uint8_t, blank_word_bytes> blank_word = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// MM/DD/YYYY from the stored YYYYMMDD; a date field narrower than eight
// bytes reads as blank where it has no bytes.
void PutDate(std::uint8_t* at, std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, date_width> stored;
  if (data.size() >= date_width) {
    std::memcpy(stored.data(), data.data(), date_width);
  } else {
    stored.fill(' ');
    std::copy(data.begin(), data.end(), stored.begin());
  }
  const std::array<std::uint8_t, date_value_width> value = {stored[4], stored[5], '/',       stored[6], stored[7],
                                                            '/',       stored[0], stored[1], stored[2], stored[3]};
  std::memcpy(at, value.data(), value.size());
}

// Field values are short, so they are copied in words, the last one
// overlapping the one before, rather than through a library call.
inline void CopyShort(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  auto copy_words = [&](auto word) {
    constexpr std::size_t size = sizeof(word);
    for (std::size_t at = 0; at + size < count; at += size) {
      std::memcpy(&word, from + at, size);
      std::memcpy(to + at, &word, size);
    }
    std::memcpy(&word, from + count - size, size);
    std::memcpy(to + count - size, &word, size);
  };
  if (count >= 8) {
    copy_words(std::uint64_t{});
  } else if (count >= 4) {
    copy_words(std::uint32_t{});
  } else if (count >= 2) {
    copy_words(std::uint16_t{});
  } else if (count == 1) {
    to[0] = from[0];
  }
}

// How a field appears in the line, worked out once per table: the value's
// bytes in the record, the bytes it takes in the line, and its separator.
enum class ValueKind : std::uint8_t { copied, date, memo };

struct Column {
  ValueKind kind = ValueKind::copied;
  std::uint16_t offset = 0;
  std::uint8_t width = 0;
  std::uint16_t value_bytes = 0;
  std::uint8_t separator_bytes = 0;
};

// One blank when the field is wider than its name; otherwise as many as
// make the column as wide as the name, plus one.
Column ColumnOf(const DbfField& entry) {
  Column column;
  column.offset = entry.Offset;
  column.width = entry.Width;
  column.separator_bytes =
      static_cast<std::uint8_t>(entry.Width > entry.NameLength ? 1 : entry.NameLength - entry.Width + 1);
  switch (entry.FieldType) {
    case 'D':
      column.kind = ValueKind::date;
      column.value_bytes = date_value_width;
      break;
    case 'M':
      column.kind = ValueKind::memo;
      column.value_bytes = 0;
      break;
    default:
      column.value_bytes = entry.Width;
  }
  return column;
}

// Puts the value and the separator at `at`, where the caller has made room
// for them, and yields the place just after them. `data` is the field's
// bytes in the record.
inline std::uint8_t* PutColumn(std::uint8_t* at, const Column& column, const std::uint8_t* data) {
  switch (column.kind) {
    case ValueKind::copied:
      CopyShort(at, data, column.value_bytes);
      break;
    case ValueKind::date:
      PutDate(at, {data, column.width});
      break;
    case ValueKind::memo:
      dos::console_write("Memo field");
      break;
  }
  CopyShort(at + column.value_bytes, blank_word.data(), column.separator_bytes);
  return at + column.value_bytes + column.separator_bytes;
}

using Columns = std::vector<Column>;

Columns ColumnsOf(const DbfTable& table) {
  Columns columns;
  for (const DbfField& entry : FieldList(table)) columns.push_back(ColumnOf(entry));
  return columns;
}

// Every line of a table has the same length: the flag, the columns, CR LF.
std::size_t LineBytes(const Columns& columns) {
  std::size_t bytes = 1 + line_end.size();
  for (const Column& column : columns) bytes += column.value_bytes + column.separator_bytes;
  return bytes;
}

// The room for the whole line is made first, so the buffer goes to the
// file between lines and the writes into it cannot fail.
int WriteRecord(OutputFile& output, const DbfTable& table, const Columns& columns, std::size_t line_bytes) {
  int result = dos::result::success;
  std::uint8_t* at = dos::reserve_block(*output.File, static_cast<int>(line_bytes), result);
  if (at == nullptr) return result;
  const std::uint8_t* record = RecordBytes(table).data();
  *at++ = record[0];
  for (const Column& column : columns) at = PutColumn(at, column, record + column.offset);
  std::memcpy(at, line_end.data(), line_end.size());
  return dos::result::success;
}

}  // namespace

int CreateOutputFile(OutputFile& output, std::string_view name) {
  int result = dos::result::success;
  output.File = dos::create_file(name, result);
  return result;
}

int CloseOutputFile(OutputFile& output) {
  if (!output.File) return dos::result::success;
  return dos::close(output.File);
}

int WriteFieldValue(OutputFile& output, const DbfField& entry, std::span<const std::uint8_t> data) {
  Column column = ColumnOf(entry);
  int result = dos::result::success;
  std::uint8_t* at = dos::reserve_block(*output.File, column.value_bytes + column.separator_bytes, result);
  if (at != nullptr) PutColumn(at, column, data.data());
  return result;
}

int ExportTable(Quilldex& program) {
  dos::clear_window();
  dos::console_write("\r\nWorking . . .\r\n");
  DbfTable& table = program.Table;
  const Columns columns = ColumnsOf(table);
  const std::size_t line_bytes = LineBytes(columns);
  for (std::int32_t number = 1; number <= table.RecordCount; ++number) {
    GetDbfRecord(table, number, program.Error);
    int result = WriteRecord(program.Output, table, columns, line_bytes);
    if (result != dos::result::success) return result;
  }
  return dos::result::success;
}

}  // namespace quilldex
