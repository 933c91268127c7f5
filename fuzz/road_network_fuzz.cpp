// Any bytes as "ZOR.DAT": the loader either ends the program with its report
// and exit code 1 or loads the whole network, whose pages are then shown,
// whose route from the first to the last real city is listed, and whose
// route back is printed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/platform/headless.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"
#include "zor/city_pages.h"
#include "zor/road_network.h"
#include "zor/route_planner.h"
#include "zor/route_report.h"

namespace {

using fuzzing::require;

constexpr int cities_per_page = 26;

void show_every_page(zor::RoutePlanner& planner) {
  for (int base = 0; base < zor::city_record_count; base += cities_per_page) {
    planner.page_base = base;
    zor::show_city_page(planner, zor::PageKind::starting);
  }
}

void show_route_between(zor::RoutePlanner& planner, int start, int end, zor::RouteCopy copy) {
  zor::select_full_screen();
  dos::clear_window();
  planner.search.start_city = start;
  planner.search.end_city = end;
  zor::show_route(planner, copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file("ZOR.DAT", std::span(data, size));
  dos::HeadlessConsole console(fuzzing::scratch_settings());
  // Any key leaves a report's prompt at once.
  console.type("xxxx");
  zor::RoutePlanner planner;
  bool loaded = false;
  bool printed = false;
  const dos::ProgramEnd end = console.run([&] {
    zor::load_road_network(planner.network);
    loaded = true;
    show_every_page(planner);
    const int last_city = planner.network.real_city_count;
    if (last_city < 2) {
      return;
    }
    show_route_between(planner, 1, last_city, zor::RouteCopy::screen_only);
    show_route_between(planner, last_city, 1, zor::RouteCopy::printed);
    printed = true;
  });
  if (!loaded) {
    require(end.exit_code == 1, "a file that does not load ends with exit code 1");
  }
  if (loaded) {
    require(end.exit_code == 0 && !end.input_ended, "a loaded network shows its route");
  }
  if (printed) {
    require(console.printer_bytes().ends_with('\f'), "a printed copy ends with a form feed");
  }
  return 0;
}
