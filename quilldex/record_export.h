// The conversion proper: every record of the open table becomes one line of
// fixed-width columns in the .PRN file, deleted records included.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/system_services.h"
#include "quilldex/dbf_table.h"

namespace quilldex {

struct Quilldex;

// The output file, written byte for byte: each line is built in the file
// layer's write buffer, which goes to the file in large blocks (and when the
// program ends, also through a fatal error). A block is written while the
// next one fills; its failure is noticed by the line that hands over the
// next one, or when the file is closed.
struct OutputFile {
  dos::ByteFileHandle File;
};

// Creates the file, or empties it when it exists; yields the result. A
// read-only file is refused (5, access denied) and stays as it is.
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
