// The converter's main program: help screen, the loop of conversions and
// the exit codes.
#pragma once

namespace quilldex {

// The exit code after the output file could not be written whole: the
// error display was shown and the file holds only what was written before.
inline constexpr int output_incomplete_exit_code = 254;

void ShowHelpScreen();
enum class FinishedChoice { another_table, exit_program };
FinishedChoice ShowFinishedScreen();
void ShowFinalScreen();

// The whole program, from the help screen to the final screen.
void RunQuilldex();

}  // namespace quilldex
