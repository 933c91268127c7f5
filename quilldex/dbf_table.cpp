#include "quilldex/dbf_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

// The largest dBASE III header: 32 bytes, 128 field descriptors and the
// end mark. The whole header is taken in one read of this many bytes.
constexpr int largest_header_bytes = 32 + 128 * 32 + 1;
constexpr std::uint16_t dbase_ii_header_length = 521;
constexpr std::uint8_t descriptor_end_mark = 0x0D;
constexpr std::size_t name_area_bytes = 11;

using HeaderBytes = std::array<std::uint8_t, largest_header_bytes>;

// Where the two header forms keep their values.
struct HeaderForm {
  bool dbase_ii = false;
  std::size_t fixed_bytes = 0;  // the bytes before the first descriptor
  std::size_t descriptor_bytes = 0;
  std::size_t width_at = 0;
  std::size_t decimals_at = 0;
};

constexpr HeaderForm dbase_iii_form{false, 32, 32, 16, 17};
constexpr HeaderForm dbase_ii_form{true, 8, 16, 12, 15};

std::uint16_t Word(const HeaderBytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::int32_t LongWord(const HeaderBytes& bytes, std::size_t at) {
  std::uint32_t value = static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                        static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                        static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  return static_cast<std::int32_t>(value);
}

// Two digits with a leading zero; a number of three digits keeps its first two.
std::string TwoDigits(std::uint8_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() == 1) {
    digits.insert(0, 1, '0');
  }
  return digits.substr(0, 2);
}

std::string DateText(std::uint8_t month, std::uint8_t day, std::uint8_t year) {
  return TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year);
}

std::string TrimTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

enum class NameInDetail { trimmed, as_given };

[[noreturn]] void NotADbaseFile(DbfTable& table, FatalError& error, NameInDetail name) {
  dos::close(table.File);
  std::string shown = name == NameInDetail::trimmed ? TrimTrailingBlanks(table.Name) : table.Name;
  Fail(error, not_a_dbase_file, shown + " is not a dBASE database.");
}

[[noreturn]] void NotEnoughMemory(DbfTable& table, FatalError& error) {
  Fail(error, insufficient_memory, "Not enough memory to open " + table.Name);
}

bool FitsInFreeMemory(std::size_t bytes) { return bytes < dos::largest_free_block(); }

void OpenTableFile(DbfTable& table, FatalError& error) {
  if (table.Name.find('.') == std::string::npos) {
    Append(table.Name, ".DBF", table_name_length);
  }
  int result = dos::result::success;
  table.File = dos::open_file(table.Name, result);
  if (result != dos::result::success || !table.File) {
    Fail(error, result, "Failure to open " + table.Name + " [OpenDbf]");
  }
}

int ReadHeader(DbfTable& table, FatalError& error, HeaderBytes& bytes) {
  int count_read = 0;
  int result = dos::read_block(*table.File, bytes.data(), largest_header_bytes, count_read);
  if (result != dos::result::success) {
    Fail(error, result, "Error reading " + table.Name);
  }
  return count_read;
}

HeaderForm ChooseForm(DbfTable& table, FatalError& error, const HeaderBytes& bytes, int count_read) {
  if (count_read >= 1) {
    table.HasMemo = bytes[0] == 0x83 ? 1 : 0;
    if (bytes[0] == 2) {
      return dbase_ii_form;
    }
    if (bytes[0] == 3 || bytes[0] == 0x83) {
      return dbase_iii_form;
    }
  }
  NotADbaseFile(table, error, NameInDetail::trimmed);
}

// The values before the descriptors. Only bytes actually read are looked
// at: a file too short to hold them is not a table.
void ReadFixedPart(DbfTable& table, FatalError& error, const HeaderBytes& bytes, int count_read, HeaderForm form) {
  if (form.dbase_ii) {
    table.HeaderLength = dbase_ii_header_length;
    if (count_read < dbase_ii_header_length) {
      NotADbaseFile(table, error, NameInDetail::as_given);
    }
    table.LastUpdate = DateText(bytes[3], bytes[4], bytes[5]);
    // The count is unsigned, so that tables of 32768 records or more convert whole.
    table.RecordCount = Word(bytes, 1);
    table.RecordLength = Word(bytes, 6);
    return;
  }
  if (count_read < static_cast<int>(dbase_iii_form.fixed_bytes)) {
    NotADbaseFile(table, error, NameInDetail::trimmed);
  }
  table.LastUpdate = DateText(bytes[2], bytes[3], bytes[1]);
  table.RecordCount = LongWord(bytes, 4);
  table.HeaderLength = Word(bytes, 8);
  if (count_read < table.HeaderLength) {
    NotADbaseFile(table, error, NameInDetail::trimmed);
  }
  table.RecordLength = Word(bytes, 10);
}

void AllocateRecord(DbfTable& table, FatalError& error) {
  if (FitsInFreeMemory(table.RecordLength)) {
    table.Record = dos::allocate(table.RecordLength);
  }
  if (!table.Record && table.RecordLength > 0) {
    NotEnoughMemory(table, error);
  }
}

DbfField ReadDescriptor(const std::uint8_t* descriptor, HeaderForm form, std::uint16_t offset) {
  DbfField field;
  const std::uint8_t* name_end = std::find(descriptor, descriptor + name_area_bytes, 0);
  field.NameLength = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(name_end - descriptor, 10));
  std::copy_n(descriptor, field.NameLength, field.NameCharacters.begin());
  field.FieldType = static_cast<char>(descriptor[11]);
  field.Width = descriptor[form.width_at];
  field.Decimals = descriptor[form.decimals_at];
  field.Offset = offset;
  return field;
}

bool ValidFieldType(char type) { return std::string_view("CDLMN").find(type) != std::string_view::npos; }

using FieldEntries = std::vector<DbfField>;

// The descriptors up to the end mark. The list must end inside the header,
// and the fields must fit into the record, so that nothing is ever read
// outside the header or the record buffer.
FieldEntries ReadDescriptors(DbfTable& table, FatalError& error, const HeaderBytes& bytes, HeaderForm form) {
  FieldEntries entries;
  std::size_t header_end = table.HeaderLength;
  std::uint32_t offset = 1;
  for (std::size_t at = form.fixed_bytes;; at += form.descriptor_bytes) {
    if (at >= header_end) {
      NotADbaseFile(table, error, NameInDetail::trimmed);
    }
    if (bytes[at] == descriptor_end_mark) {
      break;
    }
    if (at + form.descriptor_bytes > header_end) {
      NotADbaseFile(table, error, NameInDetail::trimmed);
    }
    DbfField field = ReadDescriptor(bytes.data() + at, form, static_cast<std::uint16_t>(offset));
    if (!ValidFieldType(field.FieldType)) {
      Fail(error, invalid_field_type,
           "Field: " + std::string(field.Name()) + " [" + field.FieldType + "] in " + table.Name +
               " is not a valid field type.");
    }
    entries.push_back(field);
    offset += field.Width;
  }
  if (offset > table.RecordLength) {
    NotADbaseFile(table, error, NameInDetail::trimmed);
  }
  return entries;
}

void StoreFields(DbfTable& table, FatalError& error, const FieldEntries& entries) {
  table.FieldCount = static_cast<std::uint8_t>(entries.size());
  if (entries.empty()) {
    return;
  }
  std::size_t bytes = entries.size() * sizeof(DbfField);
  if (FitsInFreeMemory(bytes)) {
    table.Fields = dos::allocate(bytes);
  }
  if (!table.Fields) {
    NotEnoughMemory(table, error);
  }
  std::memcpy(table.Fields.data(), entries.data(), bytes);
}

[[noreturn]] void RecordFailure(DbfTable& table, FatalError& error, int code) {
  Fail(error, code, "File:  " + table.Name + "  [GetDbfRecord]");
}

}  // namespace

std::span<const DbfField> FieldList(const DbfTable& table) {
  if (!table.Fields) {
    return {};
  }
  // The entries were copied into the block as objects of an implicit-lifetime type.
  return {std::launder(reinterpret_cast<const DbfField*>(table.Fields.data())), table.FieldCount};
}

std::span<const std::uint8_t> RecordBytes(const DbfTable& table) {
  return {table.Record.data(), table.Record ? table.RecordLength : std::size_t{0}};
}

void OpenDbf(DbfTable& table, FatalError& error) {
  OpenTableFile(table, error);
  HeaderBytes bytes{};
  int count_read = ReadHeader(table, error, bytes);
  HeaderForm form = ChooseForm(table, error, bytes, count_read);
  ReadFixedPart(table, error, bytes, count_read, form);
  AllocateRecord(table, error);
  table.Status = 1;
  table.FieldCount = 0;
  std::copy_n(bytes.begin(), table.Header.size(), table.Header.begin());
  StoreFields(table, error, ReadDescriptors(table, error, bytes, form));
  table.AtEnd = 0;
  table.AtStart = 0;
  if (table.RecordCount > 0) {
    table.CurrentRecord = 1;
  } else {
    table.CurrentRecord = 0;
    table.AtEnd = 1;
    table.AtStart = 1;
  }
  error.ErrorCode = 0;
}

void GetDbfRecord(DbfTable& table, std::int32_t number, FatalError& error) {
  if (number < 1 || number > table.RecordCount) {
    Fail(error, request_beyond_range,
         "Invalid record number = " + CutTo(std::to_string(number), 6) + " (" + table.Name + ")  [GetDbfRecord]");
  }
  table.AtEnd = 0;
  table.AtStart = 0;
  error.ErrorDetail.clear();
  // Counted in 64 bits: the records of a table past 4 GiB lie where they are.
  std::uint64_t position = table.HeaderLength + static_cast<std::uint64_t>(number - 1) * table.RecordLength;
  int result = dos::seek(*table.File, position);
  if (result != dos::result::success) {
    table.AtEnd = 1;
    RecordFailure(table, error, result);
  }
  int count_read = 0;
  result = dos::read_block(*table.File, table.Record.data(), table.RecordLength, count_read);
  table.CurrentRecord = number;
  if (result == dos::result::success && count_read < table.RecordLength) {
    result = unexpected_end_of_file;
  }
  if (result != dos::result::success) {
    RecordFailure(table, error, result);
  }
  error.ErrorCode = 0;
}

void CloseDbf(DbfTable& table, FatalError& error) {
  error.ErrorCode = 0;
  int result = dos::close(table.File);
  if (result != dos::result::success) {
    Fail(error, result, "File:  " + table.Name + " [CloseDbf]");
  }
  table.Status = 0;
  dos::free(table.Record);
  dos::free(table.Fields);
  table.Record = dos::MemoryBlock{};
  table.Fields = dos::MemoryBlock{};
}

}  // namespace quilldex
