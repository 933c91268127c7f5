#include "lasergraphy/text_print.h"

#include <cstdint>

#include "lasergraphy/resident.h"

namespace lasergraphy {
namespace {

constexpr std::uint16_t widest_normal_pitch_columns = 80;
constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t form_feed = 0x0C;
constexpr std::uint8_t attribute_blink = 0x80;

// Text drawn in its own background colour prints as a blank, unless it blinks.
bool prints_as_blank(std::uint8_t attribute) {
  const std::uint8_t foreground = attribute & 0x0F;
  const std::uint8_t background = (attribute >> 4) & 0x07;
  return !(attribute & attribute_blink) && foreground == background;
}

}  // namespace

void print_text_screen(ResidentState& program) {
  const VideoState& video = program.video_state;
  const bool compressed_pitch = video.columns > widest_normal_pitch_columns;
  if (compressed_pitch) {
    send_text(program, "\x1b&k2S");
  }
  std::uint16_t cell_offset = video.page_offset;
  for (int row = 0; row <= video.last_row; ++row) {
    for (int column = 0; column < video.columns; ++column) {
      const std::uint8_t character = read_video_byte(program.machine, video.video_segment, cell_offset);
      const std::uint8_t attribute =
          read_video_byte(program.machine, video.video_segment, static_cast<std::uint16_t>(cell_offset + 1));
      cell_offset = static_cast<std::uint16_t>(cell_offset + 2);
      send_byte(program, prints_as_blank(attribute) ? blank : character);
    }
    send_text(program, "\r\n");
  }
  if (compressed_pitch) {
    send_text(program, "\x1b&k0S");
  }
  send_byte(program, form_feed);
}

}  // namespace lasergraphy
