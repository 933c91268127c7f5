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

// The fields one after the other: each carries its own line end, and a line
// that was split over two fields comes out whole again.
std::string menu_text(const KalmoState& state) {
  std::string text(state.menu_title.text());
  for (const MenuEntry* entry : state.menu_entries) {
    for (const TextField& field : entry->fields) {
      text += field.text();
    }
  }
  return text;
}

// One field is one read of at most 69 characters. Every field holds one
// line with its LF, or the first 69 characters of a longer line: a last
// line without its line end, a field for which the file has no line left
// and a line cut short by a zero byte (which ends a field's text) end in an
// LF all the same. Every entry then keeps its row and letter on the page,
// and the next save writes all 1,041 lines, which load again as they were.
void read_field(dos::TextStream& stream, TextField& field) {
  std::string line = dos::read_line(stream, field_bytes).value_or("");
  if (const std::size_t zero = line.find('\0'); zero != std::string::npos) {
    line.resize(zero);
    line.push_back('\n');
  } else if (line.size() < field_characters && !line.ends_with('\n')) {
    line += '\n';
  }
  field.assign(line);
}

// Why the file does not open, in the words of DOS.
const char* reason_of(int result_code) {
  switch (result_code) {
    case dos::result::path_not_found:
      return "path not found";
    case dos::result::too_many_open_files:
      return "too many open files";
    case dos::result::access_denied:
      return "access denied";
    case dos::result::invalid_drive:
      return "invalid drive";
    case dos::result::file_not_found:
      return "file not found";
    case dos::result::disk_read_error:
      return "disk read error";
    default:
      return "not a file that opens";
  }
}

// The failure of the menu file to open, and why on the line after it.
[[noreturn]] void fail_to_open(int result_code) {
  dos::console_print("File KALMO.DAT does not open \r\n");
  dos::console_print("DOS error %d: %s \r\n", result_code, reason_of(result_code));
  dos::exit_program(1);
}

}  // namespace

void fail_with_message(const char* message) {
  dos::console_print("%s\r\n", message);
  dos::exit_program(1);
}

std::string default_menu_text() {
  std::string text(default_title_line);
  for (int entry = 0; entry < menu_entry_count; ++entry) {
    for (std::string_view line : default_entry_lines) {
      text += line;
    }
  }
  return text;
}

void create_menu_file_if_missing() {
  int result_code = dos::result::success;
  if (dos::TextStreamHandle existing = dos::open_text(menu_file_name, "r", result_code)) {
    dos::close(existing);
    return;
  }
  // A file that is there but does not open is still the user's menu: the
  // loading reports it, and nothing takes its place.
  if (result_code != dos::result::file_not_found) {
    return;
  }
  dos::console_print("Now creating KALMO.DAT \r\n");
  if (dos::replace_text_file(menu_file_name, default_menu_text()) != dos::result::success) {
    fail_with_message("Not able to create KALMO.DAT ");
  }
}

void load_menu_file(KalmoState& state) {
  dos::console_print("Now reading KALMO.DAT \r\n");
  int result_code = dos::result::success;
  dos::TextStreamHandle stream = dos::open_text(menu_file_name, "r", result_code);
  if (!stream) {
    fail_to_open(result_code);
  }
  read_field(*stream, state.menu_title);
  for (int entry = 0; entry < menu_entry_count; ++entry) {
    dos::MemoryBlock& block = state.entry_blocks[entry];
    block = dos::allocate(sizeof(MenuEntry));
    if (!block) {
      fail_with_message("No heap space for the dynamic arrary ");
    }
    state.menu_entries[entry] = new (block.data()) MenuEntry{};
    for (TextField& field : state.menu_entries[entry]->fields) {
      read_field(*stream, field);
    }
  }
  // A menu cut short by a failed read must never be taken, and saved, as the whole menu.
  if (int failure = dos::close(stream); failure != dos::result::success) {
    fail_to_open(failure);
  }
}

// The new menu replaces the file whole or not at all (see
// dos::replace_text_file): a failure leaves the earlier menu as it was.
void save_menu_file(const KalmoState& state) {
  dos::console_print("Now updating KALMO.DAT \r\n");
  int result_code = dos::replace_text_file(menu_file_name, menu_text(state));
  if (result_code == dos::result::success) {
    return;
  }
  if (result_code == dos::result::disk_write_error) {
    fail_with_message("Not able to update KALMO.DAT ");
  }
  fail_to_open(result_code);
}

}  // namespace kalmo
