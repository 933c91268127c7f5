// Reading a dBASE table: OpenDbf checks the header and builds the field
// list, GetDbfRecord fetches one record into the record buffer, CloseDbf
// gives everything back. Both the dBASE III and the older dBASE II header
// forms are read. Every failure ends the program through the fatal error
// report.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/system_services.h"
#include "quilldex/fatal_error.h"

namespace quilldex {

struct DbfField {
  std::array<char, 10> NameCharacters{};
  std::uint8_t NameLength = 0;
  char FieldType = 'C';     // C, D, F, L, M or N
  std::uint16_t Width = 0;  // above 255 only for character fields
  std::uint8_t Decimals = 0;
  std::uint16_t Offset = 0;  // of the field's first byte in the record; byte 0 is the deletion flag

  std::string_view Name() const { return {NameCharacters.data(), NameLength}; }
};

struct DbfTable {
  std::string Name;  // the file's path, set before OpenDbf
  dos::ByteFileHandle File;
  std::array<std::uint8_t, 32> Header{};
  std::uint8_t HasMemo = 0;
  std::uint16_t HeaderLength = 0;
  std::uint16_t RecordLength = 0;  // the deletion flag included
  std::uint16_t FieldCount = 0;    // as many as the header length holds
  dos::MemoryBlock Fields;         // FieldCount entries
  std::uint8_t Status = 0;         // 0 closed, 1 open
  std::string LastUpdate;          // MM/DD/YY
  dos::MemoryBlock Record;         // RecordLength bytes
  std::int32_t RecordCount = 0;
  std::int32_t CurrentRecord = 0;
  std::uint8_t AtEnd = 0;
  std::uint8_t AtStart = 0;
};

// The table's field entries, in record order.
std::span<const DbfField> FieldList(const DbfTable& table);
std::span<const std::uint8_t> RecordBytes(const DbfTable& table);

void OpenDbf(DbfTable& table, FatalError& error);
// `number` counts from 1 to RecordCount.
void GetDbfRecord(DbfTable& table, std::int32_t number, FatalError& error);
void CloseDbf(DbfTable& table, FatalError& error);

// Reads `count` records from number `first` on, all from 1 to RecordCount,
// into `into` (count x RecordLength bytes) in one read at their place in the
// file, leaving the record buffer, the current record and the file's
// position alone, so that several threads may read one open table at once.
// Yields how many of them came whole: fewer when the file ends early or the
// read fails, which GetDbfRecord of the first one missing then reports.
std::int32_t ReadDbfRecords(const DbfTable& table, std::int32_t first, std::int32_t count, std::uint8_t* into);
// How many of the RecordCount records the file holds whole.
std::int32_t WholeRecordCount(const DbfTable& table);

}  // namespace quilldex
