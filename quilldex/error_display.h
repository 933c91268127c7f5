// The error display of the converter's own failures: the error screen with
// the message of a DOS, file output or program result code.
#pragma once

#include <string_view>

namespace quilldex {

// The program's own result codes, beside the DOS and file error numbers.
inline constexpr int invalid_source_path = 250;
inline constexpr int invalid_destination_path = 251;
inline constexpr int program_aborted = 252;
inline constexpr int no_table_chosen = 253;

std::string_view ErrorMessage(int code);
// The error display; waits for Esc unless the code is above 251.
void ShowError(int code);

// Reads a whole key; yields its character, 0 for a key without one.
int ReadWholeKey();

}  // namespace quilldex
