// The search for the route with the fewest miles: it grows from the ending
// city until it settles the starting city, over a plain table.
#pragma once

#include "zor/road_network.h"

namespace zor {

struct RoutePlanner;

// The miles of a city to which no way has been found yet.
inline constexpr int no_way_miles = 9999;

struct RouteSearch {
  int start_city = 0;
  int end_city = 0;
  // Best miles found from the city to the end city.
  CityTable<int> best_miles{};
  // The next city on the best way towards the end city. Negative (minus the
  // next city) while the search runs marks a city as final; all positive
  // again afterwards.
  CityTable<int> next_city{};
  int current_city = 0;
  // Road entries examined, shown as "Data Passes"; 0 when a report begins.
  int data_passes = 0;
};

enum class RouteEnds { accepted, refused };

// Refuses a start equal to the end, and a start or end among the
// placeholder records; a refusal has printed its report and waited.
RouteEnds check_route_ends(RoutePlanner& planner, int start, int end);

// Fills best_miles, next_city and data_passes for an accepted pair. The
// route follows next_city from the start to the end; its total is
// best_miles[start]. A route that cannot be completed below 10000 miles
// ends like an unreachable start: 9999 miles, next_city the end.
void find_route(const RoadNetwork& network, RouteSearch& search, int start, int end);

}  // namespace zor
