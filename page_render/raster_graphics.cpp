#include "page_render/raster_graphics.h"

#include <algorithm>
#include <array>

// Each raster row is printed with its top at the cursor, from the left
// graphics margin on, and moves the cursor down one row at the raster
// resolution. What lies outside the logical page is clipped. Ending raster
// graphics returns the cursor to the left graphics margin.

namespace page_render {
namespace {

// A resolution the printer does not have becomes the next higher one it has.
constexpr std::array<int, 4> resolutions = {75, 100, 150, 300};

bool is_command(const PclCommand& command, char parameterized, char group, char letter) {
  return command.parameterized == parameterized && command.group == group && command.letter == letter;
}

int supported_resolution(double requested) {
  for (const int resolution : resolutions) {
    if (requested <= resolution) {
      return resolution;
    }
  }
  return resolutions.back();
}

void set_dot(DotCanvas& canvas, int x, int y) {
  if (canvas.dots.empty()) {
    canvas.dots.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
    canvas.left = x;
    canvas.top = y;
    canvas.right = x + 1;
    canvas.bottom = y + 1;
  }
  canvas.dots[static_cast<std::size_t>(y) * canvas.width + x] = 255;
  canvas.left = std::min(canvas.left, x);
  canvas.top = std::min(canvas.top, y);
  canvas.right = std::max(canvas.right, x + 1);
  canvas.bottom = std::max(canvas.bottom, y + 1);
}

void start_raster_graphics(PclInterpreter& printer) {
  RasterState& raster = printer.raster;
  raster.active = true;
  raster.left_margin = raster.starts_at_cursor ? printer.cursor_x : 0;
  printer.cursor_x = raster.left_margin;
}

// A raster bit covers a square of the raster resolution; on the canvas it
// covers the canvas dots under that square, at least one.
void draw_raster_row(PclInterpreter& printer) {
  RasterState& raster = printer.raster;
  const long long bit_units = units_per_inch / raster.resolution;
  const int dot_units = printer.canvas_dot_units;
  const LogicalPage area = logical_page(printer.environment);
  DotCanvas& canvas = printer.page.canvas;
  canvas.width = printer.page.width / dot_units;
  canvas.height = printer.page.height / dot_units;
  const long long row_left = area.offset + raster.left_margin;
  const int clip_right = std::min(canvas.width, (area.offset + area.width) / dot_units);
  const int top = printer.cursor_y / dot_units;
  const int clip_bottom = std::min<long long>(canvas.height, top + std::max<long long>(1, bit_units / dot_units));
  for (std::size_t bit = 0; bit < raster.row.size() * 8; ++bit) {
    if (!(raster.row[bit / 8] & (0x80 >> (bit % 8)))) {
      continue;
    }
    const long long left = (row_left + static_cast<long long>(bit) * bit_units) / dot_units;
    const long long right = std::max(left + 1, (row_left + static_cast<long long>(bit + 1) * bit_units) / dot_units);
    for (int y = top; y < clip_bottom; ++y) {
      for (long long x = left; x < std::min<long long>(clip_right, right); ++x) {
        set_dot(canvas, static_cast<int>(x), y);
      }
    }
  }
  printer.page_marked = true;
  printer.cursor_y += units_per_inch / raster.resolution;
  raster.row.clear();
}

void begin_raster_row(PclInterpreter& printer, double length) {
  RasterState& raster = printer.raster;
  if (!raster.active) {
    start_raster_graphics(printer);
  }
  raster.row.clear();
  raster.row_length = static_cast<std::uint32_t>(std::max(length, 0.0));
  printer.data_use = DataUse::raster_row;
  if (raster.row_length == 0) {
    draw_raster_row(printer);
  }
}

}  // namespace

bool raster_command_continues(const PclCommand& command) {
  return command.parameterized == '*' && command.group == 'b';
}

bool raster_command_locked_out(const PclCommand& command) {
  return is_command(command, '*', 't', 'R') || is_command(command, '*', 'r', 'A') ||
         is_command(command, '*', 'r', 'S') || is_command(command, '*', 'r', 'T') || is_command(command, '*', 'r', 'F');
}

bool handle_raster_command(PclInterpreter& printer, const PclCommand& command) {
  RasterState& raster = printer.raster;
  if (is_command(command, '*', 't', 'R')) {
    raster.resolution = supported_resolution(command.value);
  } else if (is_command(command, '*', 'r', 'A')) {
    raster.starts_at_cursor = static_cast<int>(command.value) % 2 == 1;
    start_raster_graphics(printer);
  } else if (is_command(command, '*', 'b', 'W')) {
    begin_raster_row(printer, command.value);
  } else if (is_command(command, '*', 'r', 'B')) {
    end_raster_graphics(printer);
  } else if (is_command(command, '*', 'r', 'C')) {
    end_raster_graphics(printer);
    raster.starts_at_cursor = false;
  } else {
    return false;
  }
  return true;
}

void take_raster_byte(PclInterpreter& printer, std::uint8_t byte) {
  RasterState& raster = printer.raster;
  raster.row.push_back(byte);
  if (raster.row.size() == raster.row_length) {
    draw_raster_row(printer);
    printer.data_use = DataUse::ignored;
  }
}

void end_raster_graphics(PclInterpreter& printer) {
  if (!printer.raster.active) {
    return;
  }
  printer.raster.active = false;
  printer.cursor_x = printer.raster.left_margin;
}

}  // namespace page_render
