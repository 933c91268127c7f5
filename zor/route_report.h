// The route report: the route leg by leg on the screen with its total and
// "Data Passes", and on request a printed copy on "PRN".
#pragma once

#include "zor/zor_state.h"

namespace zor {

enum class RouteCopy { screen_only, printed };

// Checks the chosen pair, searches and lists the route; "P" at its prompt
// prints a copy and lists it again. Returns when the user leaves the
// report, after a refusal or after a printer error.
void show_route(RoutePlanner& planner, RouteCopy copy);

}  // namespace zor
