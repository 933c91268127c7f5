// "KALMO.DAT": the title line and the 104 entries of ten lines each, created
// with its default content when missing, loaded once at start and rewritten
// by the editor.
#pragma once

#include <string>

#include "kalmo/kalmo_state.h"

namespace kalmo {

inline constexpr const char* menu_file_name = "KALMO.DAT";

// The text of the default file, LF line ends (CR LF once on disk).
std::string default_menu_text();

// Prints `message` and CR LF at the cursor and ends the program with exit
// code 1: how the menu reports a file it cannot read or write.
[[noreturn]] void fail_with_message(const char* message);

// These print their progress on the console and end the program with exit
// code 1 on failure.
void create_menu_file_if_missing();
void load_menu_file(KalmoState& state);
void save_menu_file(const KalmoState& state);

}  // namespace kalmo
