#include "quilldex/scripted_conversion.h"

#include <filesystem>
#include <system_error>

#include "console/system_services.h"
#include "quilldex/dbf_table.h"
#include "quilldex/fatal_error.h"
#include "quilldex/file_picker.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/record_export.h"

namespace quilldex {
namespace {

struct Failure {
  int code = 0;
  std::string line;
};

// "NAME: error CODE (TEXT)", and what a refused file is.
Failure FailureOf(std::string_view name, int code, std::string_view kind = {}) {
  std::string line =
      std::string(name) + ": error " + std::to_string(code) + " (" + std::string(FatalErrorText(code)) + ")";
  if (!kind.empty()) {
    line += ": " + std::string(kind);
  }
  return {code, line};
}

// A table named as its own output (X.PRN) would be emptied before it is read.
bool IsTheTableItself(const std::string& output_name, const std::string& table) {
  std::error_code error;
  return std::filesystem::equivalent(output_name, table, error);
}

// The table's failure, or the output's; the output keeps what was written.
std::optional<Failure> ConvertTable(Quilldex& program, const std::string& table, std::string_view folder) {
  program.Table = DbfTable{};
  program.Error = FatalError{};
  program.Error.HaltOnError = false;
  program.Table.Name = table;
  try {
    OpenDbf(program.Table, program.Error);
    std::string output_name = OutputPathFor(folder, program.Table.Name);
    if (IsTheTableItself(output_name, program.Table.Name)) {
      CloseDbf(program.Table, program.Error);
      return FailureOf(output_name, dos::result::access_denied, "the output would replace the table itself");
    }
    int result = CreateOutputFile(program.Output, output_name);
    if (result == dos::result::success && program.Table.RecordCount > 0) {
      result = ExportTable(program);
    }
    int closed = CloseOutputFile(program.Output);
    if (result == dos::result::success) {
      result = closed;
    }
    CloseDbf(program.Table, program.Error);
    if (result != dos::result::success) {
      return FailureOf(output_name, result);
    }
    return std::nullopt;
  } catch (const OperationFailed&) {
    CloseOutputFile(program.Output);
    return FailureOf(program.Table.Name, program.Error.ErrorCode, program.Error.RefusedKind);
  }
}

}  // namespace

std::optional<ConversionRequest> ReadConversionRequest(std::span<const std::string_view> arguments) {
  ConversionRequest request;
  bool folder_given = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] != "-o") {
      // A table whose name starts with "-" is named as ./-NAME.
      if (arguments[index].starts_with("-")) {
        return std::nullopt;
      }
      request.Tables.emplace_back(arguments[index]);
      continue;
    }
    if (folder_given || index + 1 == arguments.size() || arguments[index + 1].empty()) {
      return std::nullopt;
    }
    request.Folder = arguments[++index];
    folder_given = true;
  }
  if (request.Tables.empty()) {
    return std::nullopt;
  }
  return request;
}

std::string OutputPathFor(std::string_view folder, std::string_view table) {
  std::string destination(folder);
  if (folder.empty()) {
    std::size_t last_slash = table.find_last_of('/');
    if (last_slash != std::string_view::npos) {
      destination = table.substr(0, last_slash + 1);
    }
  } else if (destination.back() != '/') {
    destination += '/';
  }
  return FullOutputName(destination, table, '/');
}

void ConvertTables(const ConversionRequest& request) {
  Quilldex program;
  int first_failure = 0;
  std::string lines;
  for (const std::string& table : request.Tables) {
    std::optional<Failure> failure = ConvertTable(program, table, request.Folder);
    if (!failure) {
      continue;
    }
    if (first_failure == 0) {
      first_failure = failure->code;
    }
    if (!lines.empty()) {
      lines += '\n';
    }
    lines += failure->line;
  }
  dos::exit_program(first_failure, lines);
}

}  // namespace quilldex
