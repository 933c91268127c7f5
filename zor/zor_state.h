// The route planner's program-wide state: the road network, the search, the
// key and wait state every screen shares and the page shown. A run of the
// planner starts from a fresh RoutePlanner.
#pragma once

#include "zor/road_network.h"
#include "zor/route_search.h"

namespace zor {

// Polls per repeat of a wait at start and after every route shown.
inline constexpr int route_prompt_poll_count = 32222;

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

}  // namespace zor
