// The route planner's flow: loading, the title screen with its two-key
// menu, and the keyboard machinery every screen uses: the wait counted in
// keyboard polls, the moving idle prompt and the letter keys.
#pragma once

#include "zor/zor_state.h"

namespace zor {

// Polls per repeat of a wait after a refused pair of cities, until the next
// route is shown (route_prompt_poll_count at start and after every route).
inline constexpr int refusal_poll_count = 2222;
// Polls per position of the idle prompt, whatever the poll count.
inline constexpr int idle_prompt_polls = 222;

// Repeats of the wait at each screen.
inline constexpr int page_wait_repeats = 7;  // title, pages, confirmation
inline constexpr int refusal_wait_repeats = 7;
inline constexpr int route_prompt_wait_repeats = 3;  // route prompt, printer error

// A code that means nothing to any screen, put in the key before a wait.
inline constexpr int no_choice_key = '#';

// The whole program; ends with exit_program.
void run_route_planner();
void show_title_screen();
// The text window becomes the whole screen.
void select_full_screen();

// Waits `repeats` times poll_count polls for a key. Either the key is in
// current_key and no_key is clear, or no_key is set and current_key unchanged.
void wait_for_key(RoutePlanner& planner, int repeats);
// Moves "Press any key to continue" over the screen until a key comes.
void idle_prompt(RoutePlanner& planner);
void letter_number(RoutePlanner& planner, int key);

}  // namespace zor
