// Graphics screens printed as PCL raster lines at 300 dots per inch, turned a
// quarter turn: each screen column becomes one raster line, rightmost first.
#pragma once

#include <cstdint>

namespace lasergraphy {

struct ResidentState;

void print_graphics_low(ResidentState& program);     // modes 4, 5 and 13: 320 x 200
void print_graphics_medium(ResidentState& program);  // modes 6 and 14: 640 x 200
void print_graphics_max(ResidentState& program);     // modes 15 and 16: 640 x 350

// Pixel readers: the colour number of the pixel at column x, row y.
std::uint8_t read_pixel_cga4(ResidentState& program, int x, int y);
std::uint8_t read_pixel_cga2(ResidentState& program, int x, int y);
std::uint8_t read_pixel_ega16(ResidentState& program, int x, int y);
std::uint8_t read_pixel_ega_mono(ResidentState& program, int x, int y);

}  // namespace lasergraphy
