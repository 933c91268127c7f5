// The converter's main program: help screen, the loop of conversions, the
// error display for its own failures, the fatal error report for failures
// inside the table, entry and picker operations, and the exit codes.
#pragma once

#include <string>
#include <string_view>

namespace quilldex {

// The program's own result codes, beside the DOS and file error numbers.
inline constexpr int invalid_source_path = 250;
inline constexpr int invalid_destination_path = 251;
inline constexpr int program_aborted = 252;
inline constexpr int no_table_chosen = 253;

// Codes of the table, entry and picker operations.
inline constexpr int not_a_dbase_file = 210;
inline constexpr int invalid_field_type = 211;
inline constexpr int request_beyond_range = 212;
inline constexpr int unexpected_end_of_file = 213;
inline constexpr int insufficient_memory = 217;

// A failure of a table, entry or picker operation. Every such failure ends
// the program through ReportFatalError.
struct FatalError {
  int ErrorCode = 0;
  std::string ErrorDetail;  // names the failing object and operation
};

// Sets the code (not 0) and the detail, cut to its greatest length, and
// reports: the program ends.
[[noreturn]] void Fail(FatalError& error, int code, std::string_view detail);
// Writes the report at the cursor and ends the program with ErrorCode;
// returns at once when no error is pending.
void ReportFatalError(FatalError& error);
// "Runtime error N at PLACE." and the program ends with N.
[[noreturn]] void ReportRuntimeError(int code, std::string_view place);

std::string_view FatalErrorText(int code);
std::string_view ErrorMessage(int code);
// The error display; waits for Esc unless the code is above 251.
void ShowError(int code);

void ShowHelpScreen();
enum class FinishedChoice { another_table, exit_program };
FinishedChoice ShowFinishedScreen();
void ShowFinalScreen();

// The whole program, from the help screen to the final screen.
void RunQuilldex();

}  // namespace quilldex
