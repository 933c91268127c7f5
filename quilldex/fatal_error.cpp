#include "quilldex/fatal_error.h"

#include <utility>

#include "console/console.h"
#include "console/system_services.h"

namespace quilldex {
namespace {

constexpr std::size_t detail_length = 255;

constexpr std::pair<int, std::string_view> fatal_error_texts[] = {
    {1, "Invalid DOS function code"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Disk sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {not_a_dbase_file, "Not a dBASE data file"},
    {invalid_field_type, "Invalid database field type encountered"},
    {request_beyond_range, "Request beyond range"},
    {unexpected_end_of_file, "End of file found unexpectedly"},
    {insufficient_memory, "Insufficient memory"},
};

[[noreturn]] void WriteReportAndEnd(FatalError& error) {
  dos::console_write("\a\r\n");
  dos::console_write("Program halted.\r\n");
  dos::console_print("Error # %3d (", error.ErrorCode);
  dos::console_write(FatalErrorText(error.ErrorCode));
  dos::console_write(")\r\n");
  dos::console_write(error.ErrorDetail);
  dos::console_write("\r\n");
  error.ErrorDetail.clear();
  dos::exit_program(error.ErrorCode, RefusalNotice(error));
}

}  // namespace

void Fail(FatalError& error, int code, std::string_view detail) {
  error.ErrorCode = code;
  error.ErrorDetail = std::string(detail.substr(0, detail_length));
  if (!error.HaltOnError) {
    throw OperationFailed{};
  }
  WriteReportAndEnd(error);
}

void Refuse(FatalError& error, int code, std::string_view detail, std::string_view file, std::string_view kind) {
  error.RefusedFile = file;
  error.RefusedKind = kind;
  Fail(error, code, detail);
}

std::string RefusalNotice(const FatalError& error) {
  if (error.RefusedKind.empty()) {
    return {};
  }
  return error.RefusedFile + ": " + error.RefusedKind;
}

void ReportFatalError(FatalError& error) {
  if (error.ErrorCode == 0) {
    return;
  }
  WriteReportAndEnd(error);
}

void ReportRuntimeError(int code, std::string_view place) {
  dos::console_print("Runtime error %d at ", code);
  dos::console_write(place);
  dos::console_write(".\r\n");
  dos::exit_program(code);
}

std::string_view FatalErrorText(int code) {
  for (const auto& [listed_code, text] : fatal_error_texts) {
    if (listed_code == code) {
      return text;
    }
  }
  return "Undefined error";
}

}  // namespace quilldex
