// The menu's program-wide state: the title, the 104 entries taken from the
// heap, and the key, page and wait state that the menu and the editor share.
// A run of the menu starts from a fresh KalmoState.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "console/system_services.h"

namespace kalmo {

inline constexpr int field_bytes = 70;
// A field keeps at most 69 characters, its own LF included, then a zero.
inline constexpr int field_characters = field_bytes - 1;
// What the user types leaves room for the LF that the editor adds.
inline constexpr int typed_characters = field_bytes - 2;
inline constexpr int command_line_count = 9;
inline constexpr int entry_field_count = 1 + command_line_count;
inline constexpr int entries_per_page = 26;
inline constexpr int page_count = 4;
inline constexpr int menu_entry_count = entries_per_page * page_count;

// The key put into current_key before every wait: it matches no command.
inline constexpr int no_command_key = '#';

// A 70-byte text field holding a zero-terminated text.
struct TextField {
  std::array<char, field_bytes> bytes{};

  const char* c_str() const { return bytes.data(); }
  std::string_view text() const { return bytes.data(); }
  // Keeps the first 69 characters of `new_text`.
  void assign(std::string_view new_text) {
    bytes.fill('\0');
    const std::size_t kept = std::min<std::size_t>(new_text.size(), field_characters);
    new_text.copy(bytes.data(), kept);
  }
  void append_line_feed() {
    auto last_place = bytes.begin() + field_characters;
    auto end = std::find(bytes.begin(), last_place, '\0');
    if (end != last_place) {
      *end = '\n';
    }
  }
};

// One menu entry: the name in field 0, command lines 1 to 9 in fields 1 to 9.
struct MenuEntry {
  std::array<TextField, entry_field_count> fields{};

  TextField& name() { return fields[0]; }
  const TextField& name() const { return fields[0]; }
  const TextField& command_line(int number) const { return fields[number]; }
};
static_assert(sizeof(MenuEntry) == 700, "an entry is one 700-byte heap block");

struct KalmoState {
  TextField menu_title;
  // Each entry lives in a heap block of its own, kept until the program ends.
  std::array<dos::MemoryBlock, menu_entry_count> entry_blocks;
  std::array<MenuEntry*, menu_entry_count> menu_entries{};  // into entry_blocks

  int current_key = no_command_key;
  int page_base = 0;    // first entry of the page shown: 0, 26, 52 or 78
  int chosen_slot = 0;  // 0 to 25, from the last letter key
  bool letter_chosen = false;
  bool no_key = false;  // the last wait ended without a key
};

}  // namespace kalmo
