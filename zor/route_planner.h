// The route planner's flow: loading, the title screen with its two-key
// menu, and the keyboard machinery every screen uses: the wait counted in
// keyboard polls, the moving idle prompt and the letter keys.
#pragma once

#include "zor/road_network.h"
#include "zor/route_search.h"

namespace zor {

// Polls per repeat of a wait: at start and after every route shown, and
// after a refused pair of cities, until the next route is shown.
inline constexpr int route_prompt_poll_count = 32222;
inline constexpr int refusal_poll_count = 2222;
// Polls per position of the idle prompt, whatever the poll count.
inline constexpr int idle_prompt_polls = 222;

// Repeats of the wait at each screen.
inline constexpr int page_wait_repeats = 7;  // title, pages, confirmation
inline constexpr int refusal_wait_repeats = 7;
inline constexpr int route_prompt_wait_repeats = 3;  // route prompt, printer error

// A code that means nothing to any screen, put in the key before a wait.
inline constexpr int no_choice_key = '#';

struct KeyboardState {
  int current_key = 0;
  // Set when the latest wait ended without a key.
  bool no_key = false;
  // Set by letter_number: whether the key was a letter, and which (1 to 26).
  bool is_letter = false;
  int letter = 0;
  int poll_count = route_prompt_poll_count;
};

// The whole program's state: a run starts from a fresh one.
struct RoutePlanner {
  RoadNetwork network;
  RouteSearch search;
  KeyboardState keys;
  // The number before the first city of the page shown: 0, 26, ... 208.
  int page_base = 0;
};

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
