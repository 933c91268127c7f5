#include "zor/route_report.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "zor/route_planner.h"

namespace zor {
namespace {

enum class PrinterCheck { required, skipped };

// The build without the readiness test prints as soon as "P" is pressed.
#ifdef ZOR_WITHOUT_PRINTER_CHECK
constexpr PrinterCheck printer_check = PrinterCheck::skipped;
#else
constexpr PrinterCheck printer_check = PrinterCheck::required;
#endif

// Not busy and selected, every other status bit clear, beside the 0 passed in.
constexpr std::uint16_t printer_ready_status = 0x9000;
constexpr char form_feed[] = "\f";

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string format_text(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::array<char, 256> buffer{};
  std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  return std::string(buffer.data());
}

// The road and miles of a leg come from the record of the city it leaves;
// when several roads lead on, the last one wins, and none gives " ZO-" 0.
std::string leg_text(const RoadNetwork& network, int from_city, int to_city) {
  int road_number = 0;
  int miles = 0;
  for (int road = 1; road <= network.destination_count[from_city]; ++road) {
    if (network.destination_city[from_city][road] == to_city) {
      road_number = network.road_id[from_city][road];
      miles = network.road_miles[from_city][road];
    }
  }
  const char* label = " ZO-";
  if (road_number > 0) {
    label = " I-";
  } else if (road_number < 0) {
    label = "US-";
    road_number = -road_number;
  }
  return format_text("%s%d%8d    ", label, road_number, miles);
}

std::string route_heading(const RoutePlanner& planner) {
  const RoadNetwork& network = planner.network;
  return format_text("Shortest route from:  %s\r", city_name(network, planner.search.start_city)) +
         format_text("To                 :  %s\r", city_name(network, planner.search.end_city));
}

// Each row names the city where its leg begins; the last the end city.
void show_route_listing(const RoutePlanner& planner) {
  const RoadNetwork& network = planner.network;
  const RouteSearch& search = planner.search;
  for (int city = search.start_city; city != search.end_city; city = search.next_city[city]) {
    dos::console_write(leg_text(network, city, search.next_city[city]));
    dos::console_print("%s\r", city_name(network, city));
  }
  dos::console_print("Total%8d    ", search.best_miles[search.start_city]);
  dos::console_print("%s\r", city_name(network, search.end_city));
}

// The copy names the start first, then on each row the city its leg reaches.
void print_route_legs(dos::TextStream& printer, const RoutePlanner& planner) {
  const RoadNetwork& network = planner.network;
  const RouteSearch& search = planner.search;
  dos::print(printer, "Start            %s\r", city_name(network, search.start_city));
  for (int city = search.start_city; city != search.end_city;) {
    const int next = search.next_city[city];
    dos::write_text(printer, leg_text(network, city, next));
    city = next;
    dos::print(printer, "%s\r", city_name(network, city));
  }
}

// False when the printer cannot be opened or a write to it failed.
bool print_route_copy(const RoutePlanner& planner) {
  dos::TextStreamHandle printer = dos::open_text("PRN", "w");
  if (!printer) {
    return false;
  }
  dos::write_text(*printer, route_heading(planner));
  dos::print(*printer, "  \n\r");
  dos::print(*printer, "%s\n\r", "Route   Miles    City");
  dos::print(*printer, "  \n\r");
  print_route_legs(*printer, planner);
  dos::print(*printer, "        ----- \n\r");
  dos::print(*printer, " End %8d    ", planner.search.best_miles[planner.search.start_city]);
  dos::print(*printer, "%s\r", "Total Miles");
  dos::write_text(*printer, form_feed);
  return dos::close(printer) == dos::result::success;
}

bool printer_ready() { return printer_check == PrinterCheck::skipped || dos::printer_status() == printer_ready_status; }

void show_printer_error(RoutePlanner& planner) {
  dos::console_print("printer ERROR, turn printer ON and try again \n\r");
  wait_for_key(planner, route_prompt_wait_repeats);
}

// A prompt left unanswered counts as any other key: back to the pages,
// never another copy.
bool copy_requested(const KeyboardState& keys) {
  return !keys.no_key && (keys.current_key == 'P' || keys.current_key == 'p');
}

}  // namespace

void show_route(RoutePlanner& planner, RouteCopy copy) {
  RouteSearch& search = planner.search;
  for (;;) {
    search.data_passes = 0;
    if (check_route_ends(planner, search.start_city, search.end_city) == RouteEnds::refused) {
      return;
    }
    dos::console_write(route_heading(planner));
    dos::console_print("%s\n\r", "Route   Miles    City");
    find_route(planner.network, search, search.start_city, search.end_city);
    if (copy == RouteCopy::printed && !(printer_ready() && print_route_copy(planner))) {
      show_printer_error(planner);
      return;
    }
    show_route_listing(planner);
    planner.keys.poll_count = route_prompt_poll_count;
    dos::console_print("P = Print, Any Other Key = Menu, Data Passes  %d\n\r", search.data_passes);
    wait_for_key(planner, route_prompt_wait_repeats);
    if (!copy_requested(planner.keys)) {
      return;
    }
    dos::clear_window();
    copy = RouteCopy::printed;
  }
}

}  // namespace zor
