#include "zor/route_search.h"

#include "console/console.h"
#include "zor/route_planner.h"

namespace zor {
namespace {

// A city can be chosen while its miles are below this bound; 9999, the
// miles of a city not reached, is below it, so unreached cities are still
// chosen after every reached one.
constexpr int choice_bound_miles = 10000;

void print_refused_city(const RoadNetwork& network, int city) {
  dos::console_print("%d %s\r\n ", city, city_name(network, city));
}

void print_refusal_heading(const char* heading) {
  dos::console_print("%s", heading);
  dos::console_print("%s\r\n", "  ");
}

bool is_final(const RouteSearch& search, int city) { return search.next_city[city] < 0; }

// Offers each road of the current city, with its miles from the current
// city's own record, to the city at its other end.
void examine_roads(const RoadNetwork& network, RouteSearch& search) {
  const int current = search.current_city;
  for (int road = 1; road <= network.destination_count[current]; ++road) {
    const int other = network.destination_city[current][road];
    ++search.data_passes;
    const int miles = search.best_miles[current] + network.road_miles[current][road];
    if (!is_final(search, other) && miles < search.best_miles[other]) {
      search.best_miles[other] = miles;
      search.next_city[other] = current;
    }
  }
}

// The open city with the fewest miles, the lowest number among equals;
// 0 when every open city lies at or beyond the bound.
int choose_closest_city(const RouteSearch& search, int real_city_count) {
  int bound = choice_bound_miles;
  int chosen = 0;
  for (int city = 1; city <= real_city_count; ++city) {
    if (search.best_miles[city] < bound && search.next_city[city] > 0) {
      bound = search.best_miles[city];
      chosen = city;
    }
  }
  return chosen;
}

void prepare_search(const RoadNetwork& network, RouteSearch& search, int end) {
  for (int city = 1; city <= network.real_city_count; ++city) {
    search.best_miles[city] = no_way_miles;
    search.next_city[city] = end;
  }
  // A plain assignment: when the end lists a city twice, the later entry wins.
  for (int road = 1; road <= network.destination_count[end]; ++road) {
    search.best_miles[network.destination_city[end][road]] = network.road_miles[end][road];
  }
  search.next_city[end] = -end;
  search.current_city = end;
}

enum class SearchEnd { start_settled, no_city_left };

SearchEnd settle_cities_until_start(const RoadNetwork& network, RouteSearch& search, int start) {
  while (search.current_city != start) {
    examine_roads(network, search);
    const int chosen = choose_closest_city(search, network.real_city_count);
    if (chosen == 0) {
      return SearchEnd::no_city_left;
    }
    search.current_city = chosen;
    search.next_city[chosen] = -search.next_city[chosen];
  }
  return SearchEnd::start_settled;
}

}  // namespace

RouteEnds check_route_ends(RoutePlanner& planner, int start, int end) {
  const RoadNetwork& network = planner.network;
  if (start == end) {
    print_refusal_heading("Start and End may not be the same \r\n");
    print_refused_city(network, start);
    print_refused_city(network, end);
  } else if (start > network.real_city_count) {
    print_refusal_heading("STARTING city is past REAL data count \r\n");
    print_refused_city(network, start);
  } else if (end > network.real_city_count) {
    print_refusal_heading("ENDING city is past REAL data count \r\n");
    print_refused_city(network, end);
  } else {
    return RouteEnds::accepted;
  }
  planner.keys.poll_count = refusal_poll_count;
  wait_for_key(planner, refusal_wait_repeats);
  return RouteEnds::refused;
}

void find_route(const RoadNetwork& network, RouteSearch& search, int start, int end) {
  prepare_search(network, search, end);
  const SearchEnd search_end = settle_cities_until_start(network, search, start);
  for (int city = 1; city <= city_record_count; ++city) {
    if (is_final(search, city)) {
      search.next_city[city] = -search.next_city[city];
    }
  }
  if (search_end == SearchEnd::no_city_left) {
    search.best_miles[start] = no_way_miles;
    search.next_city[start] = end;
  }
}

}  // namespace zor
