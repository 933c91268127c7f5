// Text screens printed as PCL characters.
#pragma once

namespace lasergraphy {

struct ResidentState;

// Prints the active page of a text screen as characters, one printed line per
// screen row, and ejects the page.
void print_text_screen(ResidentState& program);

}  // namespace lasergraphy
