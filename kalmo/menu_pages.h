// The menu from start to end: the four pages of 26 entries, the information
// screen, the counted wait for a key with its moving prompt, and the launch
// that writes an entry's command lines into "PROGRAM.BAT".
#pragma once

#include <array>

#include "kalmo/kalmo_state.h"

namespace kalmo {

inline constexpr const char* program_batch_name = "PROGRAM.BAT";

// A wait is counted in keyboard polls, two key tests each.
inline constexpr int polls_per_pass = 32222;
inline constexpr int page_wait_passes = 7;
inline constexpr int info_wait_passes = 9;
inline constexpr int polls_per_prompt_position = 222;

// The whole program: returns only by ending it.
void run_menu();

// set_window(1, 1, 80, 25) and clear_window.
void clear_screen();
// The title and the 26 names of the page that starts at state.page_base.
void show_page(const KalmoState& state);
// show_page and four lines on rows 20 to 23 from column 12.
using FooterLines = std::array<const char*, 4>;
void show_page_with_footer(const KalmoState& state, const FooterLines& footer);
void show_menu_footer(const KalmoState& state);
void show_info_screen();

// Either reads a key into current_key and clears no_key, or leaves
// current_key as it was and no_key set.
void wait_for_key(KalmoState& state, int passes);
// Moves "Press any key to continue" over the screen until a key comes.
void idle_prompt(KalmoState& state);
// Sets chosen_slot and letter_chosen from a letter key; clears the flag for
// any other key.
void letter_slot(KalmoState& state, int key);
// "1" to "4" show pages 1 to 4.
void choose_page(KalmoState& state);

// Writes the entry's nine command lines and ends the program.
[[noreturn]] void write_program_batch(const MenuEntry& entry);

}  // namespace kalmo
