// The conversion proper: every record of the open table becomes one line of
// fixed-width columns in the .PRN file, deleted records included.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "console/system_services.h"
#include "quilldex/dbf_table.h"
namespace quilldex {

struct Quilldex;

// The output file, written byte for byte through a buffer that goes to the
// file in large blocks; a failed write is noticed by the write that hands
// the buffer over, between two lines.
struct OutputFile {
  dos::ByteFileHandle File;
  std::vector<std::uint8_t> Buffer;
  std::size_t BufferedBytes = 0;
};

// Creates the file, or empties it when it exists; yields the result.
int CreateOutputFile(OutputFile& output, std::string_view name);
// Writes what is still buffered and closes; yields the first failure.
int CloseOutputFile(OutputFile& output);

// Writes one field's value and its separator; `data` holds the field's
// Width bytes in the record. Yields the first failed write, or 0.
int WriteFieldValue(OutputFile& output, const DbfField& entry, std::span<const std::uint8_t> data);
// Writes every record of the open Table, which has at least one, to
// Output. Yields 0, or the number of the first failed write, after which
// nothing more is written.
int ExportTable(Quilldex& program);

}  // namespace quilldex
