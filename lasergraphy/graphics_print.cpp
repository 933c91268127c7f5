#include "lasergraphy/graphics_print.h"

#include "lasergraphy/resident.h"

namespace lasergraphy {
namespace {

constexpr std::uint16_t interleaved_segment = 0xB800;
constexpr std::uint16_t planar_segment = 0xA000;
constexpr int odd_row_bank_offset = 8192;
constexpr int interleaved_bytes_per_line = 80;

// A pixel that differs from the background is four dots of its raster byte,
// one equal to it a single dot.
constexpr std::uint8_t foreground_raster_byte = 0x2E;
constexpr std::uint8_t background_raster_byte = 0x20;

enum class RasterLineWidth { narrow, wide };          // 200 or 350 bytes announced
enum class RowAdvance { full_line, half_line_feed };  // after each raster line

using PixelReader = std::uint8_t (*)(ResidentState&, int x, int y);

struct GraphicsLayout {
  const char* label = "";
  int screen_width = 0;
  int columns_per_group = 0;
  int rows_read = 0;
  RasterLineWidth line_width = RasterLineWidth::narrow;
  RowAdvance row_advance = RowAdvance::full_line;
};

constexpr GraphicsLayout low_layout{"low", 320, 4, 200, RasterLineWidth::narrow, RowAdvance::full_line};
constexpr GraphicsLayout medium_layout{"Med", 640, 8, 200, RasterLineWidth::narrow, RowAdvance::half_line_feed};
constexpr GraphicsLayout max_layout{"MAX", 640, 8, 350, RasterLineWidth::wide, RowAdvance::half_line_feed};

std::uint16_t interleaved_offset(const ResidentState& program, int x_byte, int y) {
  return static_cast<std::uint16_t>((y % 2) * odd_row_bank_offset + program.video_state.page_offset +
                                    (y / 2) * interleaved_bytes_per_line + x_byte);
}

std::uint16_t planar_offset(const ResidentState& program, int x, int y) {
  return static_cast<std::uint16_t>(y * program.bytes_per_line + x / 8 + program.video_state.page_offset);
}

std::uint8_t planar_mask(int x) { return static_cast<std::uint8_t>(0x80 >> (x % 8)); }

bool plane_bit_set(ResidentState& program, std::uint8_t plane, std::uint16_t offset, std::uint8_t mask) {
  set_graphics_register(program.machine, read_map_select_register, plane);
  return read_video_byte(program.machine, planar_segment, offset) & mask;
}

void graphics_prologue(ResidentState& program) {
  send_text(program, "\x1b&l48D");
  for (int line_feed = 0; line_feed < 12; ++line_feed) {
    send_byte(program, '\n');
  }
}

void graphics_epilogue(ResidentState& program) {
  send_text(program, "\x1b&l6D");
  send_byte(program, 0x0C);
}

void raster_row_begin(ResidentState& program, RasterLineWidth width) {
  send_text(program, "\x1b*r0A");
  send_text(program, width == RasterLineWidth::wide ? "\x1b*b350W" : "\x1b*b200W");
}

void raster_row_end(ResidentState& program, RowAdvance advance) {
  send_text(program, "\x1b*rB");
  send_text(program, advance == RowAdvance::half_line_feed ? "\x1b=" : "\r\n");
}

// Every screen column x, from the rightmost down to 0, becomes one raster line
// of one byte per screen row, each line started and ended on its own.
void print_graphics(ResidentState& program, const GraphicsLayout& layout, PixelReader reader) {
  const std::uint8_t background = reader(program, 0, 0);
  send_text(program, layout.label);
  send_byte(program, '\n');
  graphics_prologue(program);
  const int group_step = layout.columns_per_group;
  for (int group_start = layout.screen_width - 1; group_start >= group_step - 1; group_start -= group_step) {
    send_text(program, "\x1b*t300R");
    for (int x = group_start; x > group_start - group_step; --x) {
      raster_row_begin(program, layout.line_width);
      for (int y = 0; y < layout.rows_read; ++y) {
        const bool differs = reader(program, x, y) != background;
        send_byte(program, differs ? foreground_raster_byte : background_raster_byte);
      }
      raster_row_end(program, layout.row_advance);
    }
  }
  graphics_epilogue(program);
}

}  // namespace

std::uint8_t read_pixel_cga4(ResidentState& program, int x, int y) {
  const std::uint8_t byte =
      read_video_byte(program.machine, interleaved_segment, interleaved_offset(program, x / 4, y));
  return (byte >> (6 - 2 * (x % 4))) & 0x03;
}

std::uint8_t read_pixel_cga2(ResidentState& program, int x, int y) {
  const std::uint8_t byte =
      read_video_byte(program.machine, interleaved_segment, interleaved_offset(program, x / 8, y));
  return (byte >> (7 - x % 8)) & 0x01;
}

std::uint8_t read_pixel_ega16(ResidentState& program, int x, int y) {
  const std::uint16_t offset = planar_offset(program, x, y);
  const std::uint8_t mask = planar_mask(x);
  set_graphics_register(program.machine, graphics_mode_register, 0);
  std::uint8_t value = 0;
  for (int plane = 3; plane >= 0; --plane) {
    value = static_cast<std::uint8_t>(value * 2);
    if (plane_bit_set(program, static_cast<std::uint8_t>(plane), offset, mask)) {
      value += 1;
    }
  }
  return value;
}

std::uint8_t read_pixel_ega_mono(ResidentState& program, int x, int y) {
  const std::uint16_t offset = planar_offset(program, x, y);
  const std::uint8_t mask = planar_mask(x);
  set_graphics_register(program.machine, graphics_mode_register, 0);
  std::uint8_t value = plane_bit_set(program, 0, offset, mask) ? 1 : 0;
  if (plane_bit_set(program, 2, offset, mask)) {
    value |= 2;
  }
  return value;
}

void print_graphics_low(ResidentState& program) {
  if (program.video_state.mode == 13) {
    program.bytes_per_line = 40;
    print_graphics(program, low_layout, read_pixel_ega16);
  } else {
    print_graphics(program, low_layout, read_pixel_cga4);
  }
}

void print_graphics_medium(ResidentState& program) {
  if (program.video_state.mode == 14) {
    program.bytes_per_line = 80;
    print_graphics(program, medium_layout, read_pixel_ega16);
  } else {
    print_graphics(program, medium_layout, read_pixel_cga2);
  }
}

void print_graphics_max(ResidentState& program) {
  program.bytes_per_line = 80;
  const PixelReader reader = program.video_state.mode == 15 ? read_pixel_ega_mono : read_pixel_ega16;
  print_graphics(program, max_layout, reader);
}

}  // namespace lasergraphy
