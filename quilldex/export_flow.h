// The converter's main program: help screen, the loop of conversions and
// the exit codes.
#pragma once

namespace quilldex {

void ShowHelpScreen();
enum class FinishedChoice { another_table, exit_program };
FinishedChoice ShowFinishedScreen();
void ShowFinalScreen();

// The whole program, from the help screen to the final screen.
void RunQuilldex();

}  // namespace quilldex
