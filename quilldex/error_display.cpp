#include "quilldex/error_display.h"

#include <utility>

#include "console/console.h"
#include "quilldex/screen_images.h"

namespace quilldex {
namespace {

constexpr int message_column = 14;
constexpr int message_row = 13;
constexpr int last_waiting_code = invalid_destination_path;  // the display waits for Esc up to this code

constexpr std::pair<int, std::string_view> error_messages[] = {
    {0, "No Error"},
    {1, "Invalid Function Number"},
    {2, "File Not Found"},
    {3, "Invalid Path Specification"},
    {4, "Too Many Open Files"},
    {5, "Access Denied"},
    {12, "Invalid File Access Code"},
    {15, "Invalid Drive Number"},
    {101, "Disk Write Error"},
    {105, "File Not Open for Output"},
    {invalid_source_path, "Invalid Path for Source File"},
    {invalid_destination_path, "Invalid Path for Destination File"},
    {program_aborted, "Program Aborted"},
    {no_table_chosen, "File Not Found"},
};

void DrawErrorDisplay(std::string_view message) {
  dos::move_cursor(1, 1);
  dos::clear_to_end_of_line();
  ShowScreenImage(ErrorImage);
  dos::set_text_colour(7);
  dos::set_text_background(0);
  dos::move_cursor(message_column, message_row);
  dos::console_write(message);
  dos::set_text_colour(7);
  dos::set_text_background(0);
}

}  // namespace

std::string_view ErrorMessage(int code) {
  for (const auto& [listed_code, message] : error_messages) {
    if (listed_code == code) {
      return message;
    }
  }
  return "Unspecified Dos Error";
}

void ShowError(int code) {
  for (;;) {
    DrawErrorDisplay(ErrorMessage(code));
    if (code > last_waiting_code) {
      return;
    }
    if (ReadWholeKey() == dos::escape_key) {
      return;
    }
  }
}

int ReadWholeKey() {
  int key = dos::read_key();
  if (key == 0) {
    dos::read_key();
  }
  return key;
}

}  // namespace quilldex
