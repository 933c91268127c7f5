#pragma once

// Raster graphics: resolution, start, row transfer and end, drawn as dots
// on the page.

#include <cstdint>

#include "page_render/pcl_interpreter.h"

namespace page_render {

// The commands that may come between the rows without ending raster mode,
// and those ignored inside it.
bool raster_command_continues(const PclCommand& command);
bool raster_command_locked_out(const PclCommand& command);

bool handle_raster_command(PclInterpreter& printer, const PclCommand& command);
void take_raster_byte(PclInterpreter& printer, std::uint8_t byte);
void end_raster_graphics(PclInterpreter& printer);

}  // namespace page_render
