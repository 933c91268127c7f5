// The fatal error state of the table, entry and picker operations, its
// report "Program halted." and the run-time error report: both end the
// program.
#pragma once

#include <string>
#include <string_view>

namespace quilldex {

// Codes of the table, entry and picker operations.
inline constexpr int not_a_dbase_file = 210;
inline constexpr int invalid_field_type = 211;
inline constexpr int request_beyond_range = 212;
inline constexpr int unexpected_end_of_file = 213;
inline constexpr int insufficient_memory = 217;

// A failure of a table, entry or picker operation. While HaltOnError is on
// (always, on the screens) every such failure ends the program through
// ReportFatalError; off, as in a run as a command, it throws
// OperationFailed and the caller reads the code and detail here.
struct FatalError {
  int ErrorCode = 0;
  std::string ErrorDetail;  // names the failing object and operation
  // A refused file and, for the line after the program ends, what it is
  // and what quilldex converts instead; both empty for other failures.
  std::string RefusedFile{};
  std::string RefusedKind{};
  bool HaltOnError = true;
};

struct OperationFailed {};

// Sets the code (not 0) and the detail, cut to its greatest length, and
// reports: the program ends.
[[noreturn]] void Fail(FatalError& error, int code, std::string_view detail);
// The same for a file refused for what it is: `kind` names that and what
// quilldex converts ("a Visual FoxPro table (version byte 0x30); quilldex
// converts dBASE III and dBASE II tables").
[[noreturn]] void Refuse(FatalError& error, int code, std::string_view detail, std::string_view file,
                         std::string_view kind);
// "FILE: KIND" for a refused file; empty for any other failure.
std::string RefusalNotice(const FatalError& error);
// Writes the report at the cursor and ends the program with ErrorCode;
// returns at once when no error is pending.
void ReportFatalError(FatalError& error);
// "Runtime error N at PLACE." and the program ends with N.
[[noreturn]] void ReportRuntimeError(int code, std::string_view place);

std::string_view FatalErrorText(int code);

}  // namespace quilldex
