#include "quilldex/dbf_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

// The largest dBASE III header of 128 fields: 32 bytes, the descriptors and
// the end mark. The header is taken in one read of this many bytes; a
// header that holds more descriptors is read on into a block of its length.
constexpr int first_header_bytes = 32 + 128 * 32 + 1;
constexpr std::uint16_t dbase_ii_header_length = 521;
constexpr std::uint8_t descriptor_end_mark = 0x0D;
constexpr std::size_t name_area_bytes = 11;
constexpr std::string_view tables_converted = "; quilldex converts dBASE III and dBASE II tables";
constexpr std::string_view fields_converted = "; quilldex converts fields of type C, D, F, L, M and N";

// The header as read: the first read, and for a longer header all of it.
struct HeaderBytes {
  std::array<std::uint8_t, first_header_bytes> first{};
  dos::MemoryBlock whole;
  int count_read = 0;

  const std::uint8_t* data() const { return whole ? whole.data() : first.data(); }
  std::uint8_t operator[](std::size_t at) const { return data()[at]; }
};

// Where the two header forms keep their values.
struct HeaderForm {
  bool dbase_ii = false;
  std::size_t fixed_bytes = 0;  // the bytes before the first descriptor
  std::size_t descriptor_bytes = 0;
  std::size_t width_at = 0;
  std::size_t decimals_at = 0;
  std::string_view name;
};

constexpr HeaderForm dbase_iii_form{false, 32, 32, 16, 17, "dBASE III"};
constexpr HeaderForm dbase_ii_form{true, 8, 16, 12, 15, "dBASE II"};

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

std::string HexByte(std::uint8_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  return std::string("0x") + digits[value >> 4] + digits[value & 0x0F];
}

// What the version byte of a table that is not converted says it is.
std::string_view VersionKind(std::uint8_t version) {
  switch (version) {
    case 0x30:
    case 0x31:
    case 0x32:
      return "a Visual FoxPro table";
    case 0xF5:
      return "a FoxPro table with memo fields";
    case 0xFB:
      return "a FoxBASE table";
    case 0x04:
      return "a dBASE 7 table";
    case 0x8C:
      return "a dBASE 7 table with memo fields";
    case 0x7B:
    case 0x8B:
      return "a dBASE IV table with memo fields";
    case 0x43:
    case 0x63:
    case 0xCB:
      return "a dBASE IV SQL table";
    default:
      return "not a dBASE table";
  }
}

enum class NameInDetail { trimmed, as_given };

// Code 210, with `kind` telling what the file is.
[[noreturn]] void NotADbaseFile(DbfTable& table, FatalError& error, NameInDetail name, const std::string& kind) {
  dos::close(table.File);
  std::string shown = name == NameInDetail::trimmed ? TrimTrailingBlanks(table.Name) : table.Name;
  Refuse(error, not_a_dbase_file, shown + " is not a dBASE database.", table.Name,
         kind + std::string(tables_converted));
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
  // The table is only read, so a table the user may not change opens too.
  table.File = dos::open_file_for_reading(table.Name, result);
  if (result != dos::result::success || !table.File) {
    Fail(error, result, "Failure to open " + table.Name + " [OpenDbf]");
  }
}

void ReadInto(DbfTable& table, FatalError& error, std::uint8_t* into, int count, int& count_read) {
  int result = dos::read_block(*table.File, into, count, count_read);
  if (result != dos::result::success) {
    Fail(error, result, "Error reading " + table.Name);
  }
}

void ReadHeader(DbfTable& table, FatalError& error, HeaderBytes& bytes) {
  ReadInto(table, error, bytes.first.data(), first_header_bytes, bytes.count_read);
}

// A dBASE III header of more than 128 fields, as far as the file holds it,
// in a block of the header's length, when memory has room for it.
void ReadRestOfHeader(DbfTable& table, FatalError& error, HeaderBytes& bytes) {
  if (bytes.count_read < first_header_bytes || table.HeaderLength <= first_header_bytes) {
    return;
  }
  if (FitsInFreeMemory(table.HeaderLength)) {
    bytes.whole = dos::allocate(table.HeaderLength);
  }
  if (!bytes.whole) {
    NotEnoughMemory(table, error);
  }
  std::copy(bytes.first.begin(), bytes.first.end(), bytes.whole.data());
  int more = 0;
  ReadInto(table, error, bytes.whole.data() + first_header_bytes, table.HeaderLength - first_header_bytes, more);
  bytes.count_read += more;
}

HeaderForm ChooseForm(DbfTable& table, FatalError& error, const HeaderBytes& bytes) {
  if (bytes.count_read < 1) {
    NotADbaseFile(table, error, NameInDetail::trimmed, "an empty file");
  }
  table.HasMemo = bytes[0] == 0x83 ? 1 : 0;
  if (bytes[0] == 2) {
    return dbase_ii_form;
  }
  if (bytes[0] == 3 || bytes[0] == 0x83) {
    return dbase_iii_form;
  }
  NotADbaseFile(table, error, NameInDetail::trimmed,
                std::string(VersionKind(bytes[0])) + " (version byte " + HexByte(bytes[0]) + ")");
}

std::string ShortHeaderKind(HeaderForm form, int header_length, int count_read) {
  return "a " + std::string(form.name) + " table whose header (" + std::to_string(header_length) +
         " bytes) is longer than the file (" + std::to_string(count_read) + " bytes)";
}

// The values before the descriptors. Only bytes actually read are looked
// at: a file too short to hold them is not a table.
void ReadFixedPart(DbfTable& table, FatalError& error, HeaderBytes& bytes, HeaderForm form) {
  if (form.dbase_ii) {
    table.HeaderLength = dbase_ii_header_length;
    if (bytes.count_read < dbase_ii_header_length) {
      NotADbaseFile(table, error, NameInDetail::as_given,
                    ShortHeaderKind(form, dbase_ii_header_length, bytes.count_read));
    }
    table.LastUpdate = DateText(bytes[3], bytes[4], bytes[5]);
    // The count is unsigned, so that tables of 32768 records or more convert whole.
    table.RecordCount = Word(bytes, 1);
    table.RecordLength = Word(bytes, 6);
    return;
  }
  if (bytes.count_read < static_cast<int>(dbase_iii_form.fixed_bytes)) {
    NotADbaseFile(table, error, NameInDetail::trimmed,
                  ShortHeaderKind(form, static_cast<int>(dbase_iii_form.fixed_bytes), bytes.count_read));
  }
  table.LastUpdate = DateText(bytes[2], bytes[3], bytes[1]);
  table.RecordCount = LongWord(bytes, 4);
  table.HeaderLength = Word(bytes, 8);
  ReadRestOfHeader(table, error, bytes);
  if (bytes.count_read < table.HeaderLength) {
    NotADbaseFile(table, error, NameInDetail::trimmed, ShortHeaderKind(form, table.HeaderLength, bytes.count_read));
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

DbfField ReadDescriptor(const std::uint8_t* descriptor, HeaderForm form) {
  DbfField field;
  const std::uint8_t* name_end = std::find(descriptor, descriptor + name_area_bytes, 0);
  field.NameLength = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(name_end - descriptor, 10));
  std::copy_n(descriptor, field.NameLength, field.NameCharacters.begin());
  field.FieldType = static_cast<char>(descriptor[11]);
  field.Width = descriptor[form.width_at];
  field.Decimals = descriptor[form.decimals_at];
  return field;
}

// F (float) fields hold their numbers as N fields do, right-aligned digits.
bool ValidFieldType(char type) { return std::string_view("CDFLMN").find(type) != std::string_view::npos; }

using FieldEntries = std::vector<DbfField>;

std::uint32_t RecordLengthOf(const FieldEntries& entries) {
  std::uint32_t length = 1;
  for (const DbfField& field : entries) {
    length += field.Width;
  }
  return length;
}

bool HasTwoByteWidth(const DbfField& field) { return field.FieldType == 'C' && field.Decimals != 0; }

// Clipper and Harbour keep the width of a character field wider than 255
// in two bytes, the decimals byte being the high one. Such a table is told
// by its record length: its character fields' widths read as one byte do
// not add up to it, read as two bytes they do.
void ReadTwoByteWidths(DbfTable& table, FatalError& error, FieldEntries& entries) {
  if (std::none_of(entries.begin(), entries.end(), HasTwoByteWidth)) {
    return;
  }
  if (RecordLengthOf(entries) == table.RecordLength) {
    return;
  }
  FieldEntries wide = entries;
  for (DbfField& field : wide) {
    if (!HasTwoByteWidth(field)) {
      continue;
    }
    field.Width = static_cast<std::uint16_t>(field.Width + field.Decimals * 256);
    field.Decimals = 0;
  }
  if (RecordLengthOf(wide) != table.RecordLength) {
    NotADbaseFile(table, error, NameInDetail::trimmed,
                  "a table whose character field widths add up to its record length (" +
                      std::to_string(table.RecordLength) + " bytes) neither as one byte nor as two");
  }
  entries = std::move(wide);
}

// The offsets; the fields must fit into the record, so that nothing is
// ever read outside the record buffer.
void PlaceFields(DbfTable& table, FatalError& error, HeaderForm form, FieldEntries& entries) {
  std::uint32_t offset = 1;
  for (DbfField& field : entries) {
    field.Offset = static_cast<std::uint16_t>(offset);
    offset += field.Width;
  }
  if (offset > table.RecordLength) {
    NotADbaseFile(table, error, NameInDetail::trimmed,
                  "a " + std::string(form.name) + " table whose fields (" + std::to_string(offset) +
                      " bytes with the deletion flag) are longer than its records (" +
                      std::to_string(table.RecordLength) + " bytes)");
  }
}

[[noreturn]] void InvalidFieldType(DbfTable& table, FatalError& error, HeaderForm form, const DbfField& field) {
  Refuse(error, invalid_field_type,
         "Field: " + std::string(field.Name()) + " [" + field.FieldType + "] in " + table.Name +
             " is not a valid field type.",
         table.Name,
         "a " + std::string(form.name) + " table with the field " + std::string(field.Name()) + " of type " +
             field.FieldType + std::string(fields_converted));
}

// The descriptors up to the end mark, which must lie inside the header, so
// that nothing is ever read outside it.
FieldEntries ReadDescriptors(DbfTable& table, FatalError& error, const HeaderBytes& bytes, HeaderForm form) {
  FieldEntries entries;
  std::size_t header_end = table.HeaderLength;
  for (std::size_t at = form.fixed_bytes;; at += form.descriptor_bytes) {
    if (at < header_end && bytes[at] == descriptor_end_mark) {
      break;
    }
    if (at + form.descriptor_bytes > header_end) {
      NotADbaseFile(table, error, NameInDetail::trimmed,
                    "a " + std::string(form.name) + " table whose field list has no end within its header");
    }
    DbfField field = ReadDescriptor(bytes.data() + at, form);
    if (!ValidFieldType(field.FieldType)) {
      InvalidFieldType(table, error, form, field);
    }
    entries.push_back(field);
  }
  if (!form.dbase_ii) {
    ReadTwoByteWidths(table, error, entries);
  }
  PlaceFields(table, error, form, entries);
  return entries;
}

void StoreFields(DbfTable& table, FatalError& error, const FieldEntries& entries) {
  table.FieldCount = static_cast<std::uint16_t>(entries.size());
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

// Counted in 64 bits: the records of a table past 4 GiB lie where they are.
std::uint64_t RecordPosition(const DbfTable& table, std::int32_t number) {
  return table.HeaderLength + static_cast<std::uint64_t>(number - 1) * table.RecordLength;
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
  HeaderBytes bytes;
  ReadHeader(table, error, bytes);
  HeaderForm form = ChooseForm(table, error, bytes);
  ReadFixedPart(table, error, bytes, form);
  AllocateRecord(table, error);
  table.Status = 1;
  table.FieldCount = 0;
  std::copy_n(bytes.data(), table.Header.size(), table.Header.begin());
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

std::int32_t ReadDbfRecords(const DbfTable& table, std::int32_t first, std::int32_t count, std::uint8_t* into) {
  int count_read = 0;
  int result =
      dos::read_block_at(*table.File, RecordPosition(table, first), into, count * table.RecordLength, count_read);
  return result == dos::result::success ? count_read / table.RecordLength : 0;
}

std::int32_t WholeRecordCount(const DbfTable& table) {
  std::uint64_t size = dos::file_size(*table.File);
  std::int32_t count = std::max(table.RecordCount, 0);
  if (table.RecordLength == 0) {
    return count;
  }
  std::uint64_t held = size > table.HeaderLength ? (size - table.HeaderLength) / table.RecordLength : 0;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), held));
}

void GetDbfRecord(DbfTable& table, std::int32_t number, FatalError& error) {
  if (number < 1 || number > table.RecordCount) {
    Fail(error, request_beyond_range,
         "Invalid record number = " + CutTo(std::to_string(number), 6) + " (" + table.Name + ")  [GetDbfRecord]");
  }
  table.AtEnd = 0;
  table.AtStart = 0;
  error.ErrorDetail.clear();
  int result = dos::seek(*table.File, RecordPosition(table, number));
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
