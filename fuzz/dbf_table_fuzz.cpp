// Any bytes as a dBASE table: it is opened and checked, read record by
// record and exported to a .PRN file, as one conversion does. The program
// either ends with one of the table's fatal error codes, or finishes with
// one line of the table's width for every record.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

#include "console/platform/headless.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"
#include "quilldex/quilldex_state.h"

namespace {

using fuzzing::require;

// What a table file itself can make OpenDbf, GetDbfRecord or CloseDbf end with.
const std::set<int> table_failure_codes = {quilldex::not_a_dbase_file, quilldex::invalid_field_type,
                                           quilldex::unexpected_end_of_file, quilldex::insufficient_memory};

// The flag, each field's value and separator, CR LF.
std::size_t line_bytes(const quilldex::DbfTable& table) {
  std::size_t bytes = 1 + 2;
  for (const quilldex::DbfField& field : quilldex::FieldList(table)) {
    const std::size_t name_length = field.Name().size();
    const std::size_t separator = field.Width > name_length ? 1 : name_length - field.Width + 1;
    std::size_t value = field.Width;
    if (field.FieldType == 'D') {
      value = 10;
    }
    if (field.FieldType == 'M') {
      value = 0;
    }
    bytes += value + separator;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file("TABLE.DBF", std::span(data, size));
  dos::HeadlessConsole console(fuzzing::scratch_settings());
  quilldex::Quilldex program;
  quilldex::DbfTable& table = program.Table;
  int result_code = 0;
  std::size_t expected_output_bytes = 0;
  const dos::ProgramEnd end = console.run([&] {
    require(quilldex::CreateOutputFile(program.Output, "TABLE.PRN") == 0, "the output file is made");
    table.Name = "TABLE";
    quilldex::OpenDbf(table, program.Error);
    require(table.Status == 1, "an opened table is open");
    if (table.RecordCount > 0) {
      expected_output_bytes = static_cast<std::size_t>(table.RecordCount) * line_bytes(table);
      result_code = quilldex::ExportTable(program);
    }
    quilldex::CloseDbf(table, program.Error);
    require(quilldex::CloseOutputFile(program.Output) == 0, "the output file is written");
  });
  require(!end.input_ended, "a conversion reads no key");
  if (end.exit_code != 0) {
    require(table_failure_codes.contains(end.exit_code), "a bad table ends with a table error code");
    return 0;
  }
  require(result_code == 0, "writing to the scratch directory succeeds");
  require(fuzzing::read_scratch_file("TABLE.PRN").size() == expected_output_bytes,
          "every record gives one line of the table's width");
  return 0;
}
