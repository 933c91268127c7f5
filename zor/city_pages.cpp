#include "zor/city_pages.h"

#include "console/console.h"
#include "zor/route_planner.h"
#include "zor/route_report.h"

namespace zor {
namespace {

constexpr int cities_per_page = 26;
constexpr int cities_per_column = 13;
constexpr int back_key = '0';

void clear_full_screen() {
  select_full_screen();
  dos::clear_window();
}

void show_city_rows(const RoutePlanner& planner, int first_letter, int last_letter) {
  for (int letter = first_letter; letter <= last_letter; ++letter) {
    const int city = planner.page_base + letter;
    // The name's own line feed, then the CR, start the next row.
    dos::console_print("<%c> %d %s\r", 'A' + letter - 1, city, city_name(planner.network, city));
  }
}

// "1" to "9" turn to that page.
void turn_page_on_digit(RoutePlanner& planner) {
  const int key = planner.keys.current_key;
  if (key >= '1' && key <= '9') {
    planner.page_base = cities_per_page * (key - '1');
  }
}

// Shows a page and waits on it; "1" to "9" turn the page. Only a key read
// by the counted wait can choose a city, never the key that ends the idle
// prompt. True when a letter chose one.
bool page_chooses_city(RoutePlanner& planner, PageKind kind) {
  planner.keys.current_key = no_choice_key;
  show_city_page(planner, kind);
  wait_for_key(planner, page_wait_repeats);
  letter_number(planner, planner.keys.current_key);
  if (planner.keys.no_key) {
    idle_prompt(planner);
  }
  clear_full_screen();
  turn_page_on_digit(planner);
  return planner.keys.is_letter;
}

void print_chosen_city(const RoutePlanner& planner, int city) {
  dos::console_print("%4d %s\r\n ", city, city_name(planner.network, city));
}

// A question left unanswered counts as "no".
bool confirm_cities(RoutePlanner& planner) {
  dos::clear_window();
  dos::console_print("%s\r\n", "  ");
  dos::console_print("%s\r\n", "Starting City Is");
  print_chosen_city(planner, planner.search.start_city);
  dos::console_print("%s\r\n", "Ending City Is");
  print_chosen_city(planner, planner.search.end_city);
  dos::console_print("%s\r\n", "  ");
  dos::console_print("%s\r\n", "Is This a Correct Choice Y/N ?  ");
  wait_for_key(planner, page_wait_repeats);
  const int answer = planner.keys.current_key;
  return !planner.keys.no_key && (answer == 'Y' || answer == 'y');
}

// Pages until an ENDING city is chosen and the pair answered, or "0".
void select_ending_city(RoutePlanner& planner) {
  while (planner.keys.current_key != back_key) {
    if (page_chooses_city(planner, PageKind::ending)) {
      planner.search.end_city = planner.page_base + planner.keys.letter;
      if (confirm_cities(planner)) {
        dos::clear_window();
        show_route(planner, RouteCopy::screen_only);
      }
      // Whatever the answer, the STARTING page comes next.
      planner.keys.current_key = back_key;
    }
  }
}

}  // namespace

void show_city_columns(const RoutePlanner& planner) {
  dos::set_window(2, 4, 39, 19);
  show_city_rows(planner, 1, cities_per_column);
  dos::set_window(42, 4, 80, 19);
  show_city_rows(planner, cities_per_column + 1, cities_per_page);
}

void show_city_page(const RoutePlanner& planner, PageKind kind) {
  clear_full_screen();
  dos::set_window(21, 1, 80, 3);
  dos::console_print("%s\n\r", kind == PageKind::starting ? "  Select BEGINNING City" : "  Select an ENDING City");
  dos::console_print("--------  Page-%1d  --------\n\r", planner.page_base / cities_per_page + 1);
  show_city_columns(planner);
  dos::set_window(12, 20, 80, 25);
  dos::console_print("%s\r\n", "          Press <0> to return to Menu  ");
  dos::console_print("%s\r\n", "  Press <1> thru <9> to see different cities");
  dos::console_print("%s\r\n", kind == PageKind::starting ? "   Type in a letter to select STARTING city"
                                                          : "    Type in a letter to select ENDING city");
}

void select_cities(RoutePlanner& planner) {
  clear_full_screen();
  while (planner.keys.current_key != back_key) {
    if (page_chooses_city(planner, PageKind::starting)) {
      planner.search.start_city = planner.page_base + planner.keys.letter;
      clear_full_screen();
      select_ending_city(planner);
      planner.keys.current_key = no_choice_key;
    }
  }
  planner.keys.current_key = no_choice_key;
}

}  // namespace zor
