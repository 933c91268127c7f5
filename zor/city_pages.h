// The city selection: nine lettered pages of 26 cities, "1" to "9" choose
// the page and a letter the city; the pair is confirmed before the route.
#pragma once

#include "zor/zor_state.h"

namespace zor {

enum class PageKind { starting, ending };

// From "1" at the title until "0" on the STARTING page; returns with
// current_key set to "#".
void select_cities(RoutePlanner& planner);
void show_city_page(const RoutePlanner& planner, PageKind kind);
void show_city_columns(const RoutePlanner& planner);

}  // namespace zor
