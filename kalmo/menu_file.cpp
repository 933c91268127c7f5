#include "kalmo/menu_file.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/system_services.h"

namespace kalmo {
namespace {

constexpr std::string_view default_title_line = "Kalmo version 2.12 \n";
constexpr std::array<std::string_view, entry_field_count> default_entry_lines = {
    "Prog Name \n", "START \n", "line2 \n", "line3 \n", "line4 \n",
    "line5 \n",     "line6 \n", "line7 \n", "line8 \n", "line9 \n",
};

enum class FileWrite { written, not_opened, not_written };

// The fields one after the other: each carries its own line end, and a line
// that was split over two fields comes out whole again.
std::string menu_text(const KalmoState& state) {
  std::string text(state.menu_title.text());
  for (const MenuEntry* entry : state.menu_entries) {
    for (const TextField& field : entry->fields) text += field.text();
  }
  return text;
}

// Writes the whole text beside "KALMO.DAT" and then puts it in its place, so
// that a write that fails half-way leaves the earlier file as it was.
FileWrite replace_menu_file(std::string_view text) {
  dos::TextStreamHandle stream = dos::open_text(replacement_file_name, "w");
  if (!stream) return FileWrite::not_opened;
  dos::write_text(*stream, text);
  if (dos::close(stream) != dos::result::success ||
      dos::rename_file(replacement_file_name, menu_file_name) != dos::result::success) {
    dos::delete_file(replacement_file_name);
    return FileWrite::not_written;
  }
  return FileWrite::written;
}

// One field is one read of at most 69 characters; past the end of the file
// the field keeps the empty text it started with.
void read_field(dos::TextStream& stream, TextField& field) {
  if (std::optional<std::string> line = dos::read_line(stream, field_bytes)) field.assign(*line);
}

}  // namespace

void fail_with_message(const char* message) {
  dos::console_print("%s\r\n", message);
  dos::exit_program(1);
}

std::string default_menu_text() {
  std::string text(default_title_line);
  for (int entry = 0; entry < menu_entry_count; ++entry) {
    for (std::string_view line : default_entry_lines) text += line;
  }
  return text;
}

void create_menu_file_if_missing() {
  if (dos::TextStreamHandle existing = dos::open_text(menu_file_name, "r")) {
    dos::close(existing);
    return;
  }
  dos::console_print("Now creating KALMO.DAT \r\n");
  if (replace_menu_file(default_menu_text()) != FileWrite::written) {
    fail_with_message("Not able to create KALMO.DAT ");
  }
}

void load_menu_file(KalmoState& state) {
  dos::console_print("Now reading KALMO.DAT \r\n");
  dos::TextStreamHandle stream = dos::open_text(menu_file_name, "r");
  if (!stream) fail_with_message("File KALMO.DAT does not open ");
  read_field(*stream, state.menu_title);
  for (int entry = 0; entry < menu_entry_count; ++entry) {
    dos::MemoryBlock& block = state.entry_blocks[entry];
    block = dos::allocate(sizeof(MenuEntry));
    if (!block) fail_with_message("No heap space for the dynamic arrary ");
    state.menu_entries[entry] = new (block.data()) MenuEntry{};
    for (TextField& field : state.menu_entries[entry]->fields) read_field(*stream, field);
  }
  dos::close(stream);
}

void save_menu_file(const KalmoState& state) {
  dos::console_print("Now updating KALMO.DAT \r\n");
  switch (replace_menu_file(menu_text(state))) {
    case FileWrite::written:
      return;
    case FileWrite::not_opened:
      fail_with_message("File KALMO.DAT does not open ");
    case FileWrite::not_written:
      fail_with_message("Not able to update KALMO.DAT ");
  }
}

}  // namespace kalmo
