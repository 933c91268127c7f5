// What a program run leaves on standard error once its screen is done with.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// A write that the rule for links and shared folders refused: the line
// saying what and why, kept for the end (the same line once).
void note_refusal(const std::string& line);

// The notice (when not empty), then each refusal and what the printer left
// for the user, one line each.
void write_end_notices(std::string_view notice);

}  // namespace dos
