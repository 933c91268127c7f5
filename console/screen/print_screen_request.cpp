#include "console/screen/print_screen_request.h"

#include <algorithm>

#include "print_path/request_socket.h"

namespace dos {
namespace {

namespace bios_offset = print_path::bios_offset;

constexpr std::uint16_t first_printer_port = 0x378;
constexpr std::uint8_t colour_text_mode = 3;  // 80 x 25

void put_word(print_path::ScreenSnapshot& snapshot, std::size_t offset, std::uint16_t value) {
  snapshot.bios_data_area[offset] = static_cast<std::uint8_t>(value & 0xFF);
  snapshot.bios_data_area[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::vector<std::uint8_t> encode_print_screen_request(const ScreenImage& screen) {
  print_path::ScreenSnapshot snapshot;
  put_word(snapshot, bios_offset::printer_port, first_printer_port);
  snapshot.bios_data_area[bios_offset::video_mode] = colour_text_mode;
  put_word(snapshot, bios_offset::columns, screen_columns);
  snapshot.bios_data_area[bios_offset::rows_minus_one] = screen_rows - 1;
  put_word(snapshot, bios_offset::page_offset, 0);
  snapshot.text_memory.assign(print_path::colour_text_start + screen.cells.size(), 0);
  std::copy(screen.cells.begin(), screen.cells.end(), snapshot.text_memory.begin() + print_path::colour_text_start);
  return print_path::encode_print_request(snapshot);
}

void send_print_screen_request(const ScreenImage& screen) {
  print_path::send_print_request(print_path::request_directory_path(), encode_print_screen_request(screen));
}

}  // namespace dos
