/*
 * Loads the road network, then repeats the title menu until "0" is pressed, handing control to the
 * city pages on "1". Screens share one KeyboardState: a wait sets no_key, a successful poll stores
 * the key and clears no_key, and the caller decides by those fields. When the title's counted wait
 * runs out, the idle prompt takes over and returns only with a key.
 */
#include "zor/route_planner.h"

#include <array>

#include "console/console.h"
#include "zor/city_pages.h"

namespace zor {
namespace {

constexpr int exit_key = '0';
constexpr int enter_cities_key = '1';

// The idle prompt walks these rows and columns one position at a time.
constexpr int idle_prompt_first_row = 2;
constexpr int idle_prompt_last_row = 22;
constexpr int idle_prompt_first_column = 5;
constexpr int idle_prompt_last_column = 50;

constexpr std::array<const char*, 13> title_credit_lines = {
    "  ------------------------------------------",
    "    Finds the route with the fewest miles",
    "    between two cities of the road network",
    "    in ZOR.DAT, over Interstate and US",
    "    highways.",
    "  ",
    "    Choose a STARTING and an ENDING city on",
    "    nine lettered pages, confirm the pair,",
    "    and read the route leg by leg.",
    "    Press <P> on the route to print it.",
    "  ",
    "    Miles are road miles; check the roads",
    "    before you travel.",
};

// One poll is two keyboard checks of which the second counts.
bool poll_once_for_key(KeyboardState& keys) {
  dos::key_pending();
  if (!dos::key_pending()) {
    return false;
  }
  keys.current_key = dos::read_key();
  keys.no_key = false;
  return true;
}

bool poll_for_key(KeyboardState& keys, int polls) {
  for (int poll = 1; poll <= polls; ++poll) {
    if (poll_once_for_key(keys)) {
      return true;
    }
  }
  return false;
}

// The window is cleared before each position, so one copy of the prompt shows at a time.
bool show_idle_prompt_at(KeyboardState& keys, int column, int row) {
  dos::clear_window();
  dos::move_cursor(column, row);
  dos::console_print("%s\r\n", "Press any key to continue");
  return poll_for_key(keys, idle_prompt_polls);
}

}  // namespace

void select_full_screen() { dos::set_window(1, 1, dos::screen_columns, dos::screen_rows); }

void show_title_screen() {
  select_full_screen();
  dos::clear_window();
  dos::set_window(22, 2, 69, 24);
  dos::console_print("%s\n\r", "    ZOR = Roadwise");
  dos::console_print("%s\r\n", "  ");
  for (const char* line : title_credit_lines) {
    dos::console_print("%s\r\n", line);
  }
  dos::console_print("%s\r\n", "  ");
  dos::console_print("%s\r\n", "  ");
  dos::console_print("%s\r\n", "    Press <0> to Exit to DOS");
  dos::console_print("%s\r\n", "  ");
  dos::console_print("%s\r\n", "    Press <1> to enter cities");
}

void wait_for_key(RoutePlanner& planner, int repeats) {
  KeyboardState& keys = planner.keys;
  keys.no_key = true;
  // With poll_count at refusal_poll_count, 7 repeats make 7 * 2222 = 15554 polls before the wait
  // gives up.
  for (int repeat = 1; repeat <= repeats; ++repeat) {
    if (poll_for_key(keys, keys.poll_count)) {
      return;
    }
  }
}

void idle_prompt(RoutePlanner& planner) {
  select_full_screen();
  // One sweep covers 21 rows by 46 columns, 966 positions of 222 polls each, then starts over at
  // the first row.
  for (;;) {
    for (int row = idle_prompt_first_row; row <= idle_prompt_last_row; ++row) {
      for (int column = idle_prompt_first_column; column <= idle_prompt_last_column; ++column) {
        if (show_idle_prompt_at(planner.keys, column, row)) {
          return;
        }
      }
    }
  }
}

// Both cases map to 1 to 26: "C" and "c" give 3, which with a page_base of 26 is city 29. Any
// other key leaves the old number in letter, so is_letter has to be checked first.
void letter_number(RoutePlanner& planner, int key) {
  KeyboardState& keys = planner.keys;
  keys.is_letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
  if (keys.is_letter) {
    keys.letter = (key >= 'a' ? key - 'a' : key - 'A') + 1;
  }
}

void run_route_planner() {
  RoutePlanner planner;
  select_full_screen();
  dos::clear_window();
  load_road_network(planner.network);
  planner.keys.current_key = no_choice_key;
  while (planner.keys.current_key != exit_key) {
    dos::clear_window();
    planner.keys.current_key = no_choice_key;
    show_title_screen();
    wait_for_key(planner, page_wait_repeats);
    // The key that ends the idle prompt stays in current_key and counts as a menu choice, so "0"
    // there leaves the loop.
    if (planner.keys.no_key) {
      idle_prompt(planner);
    }
    // Undoes the title's smaller window, so the clear after the loop covers the whole screen.
    select_full_screen();
    if (planner.keys.current_key == enter_cities_key) {
      select_cities(planner);
    }
  }
  dos::clear_window();
  dos::console_print("You are now at the DOS prompt \n");
  dos::exit_program(0);
}

}  // namespace zor
