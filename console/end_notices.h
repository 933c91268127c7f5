// What a program run leaves on standard error once its screen is done with.
#pragma once

#include <string_view>

namespace dos {

// The notice (when not empty), then what the printer left for the user, one
// line each.
void write_end_notices(std::string_view notice);

}  // namespace dos
