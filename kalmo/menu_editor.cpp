#include "kalmo/menu_editor.h"

#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "kalmo/menu_file.h"
#include "kalmo/menu_pages.h"

namespace kalmo {
namespace {

// Control characters have no place in a field: in "KALMO.DAT" a zero byte
// would end the field, Ctrl-Z the whole menu, a line end start the next
// field, a CR would be dropped on reading, and the others (Esc among them)
// would reach "PROGRAM.BAT" as commands to the terminal.
bool is_control_character(char character) {
  const auto code = static_cast<unsigned char>(character);
  return code < 0x20 || code == 0x7F;
}

// One pass of the editor loop; "7" saves and then ends the loop as "0" does.
void run_editor_pass(KalmoState& state) {
  state.current_key = no_command_key;
  clear_screen();
  show_editor_footer(state);
  wait_for_key(state, page_wait_passes);
  letter_slot(state, state.current_key);
  choose_page(state);
  if (state.current_key == '7') {
    clear_screen();
    save_menu_file(state);
    state.current_key = '0';
  }
  if (state.current_key == '*') {
    edit_title(state);
  }
  if (state.letter_chosen) {
    edit_entry(*state.menu_entries[state.page_base + state.chosen_slot]);
  }
  if (state.no_key) {
    idle_prompt(state);
  }
}

}  // namespace

void run_editor(KalmoState& state) {
  state.current_key = no_command_key;
  while (state.current_key != '0') {
    run_editor_pass(state);
  }
}

void show_editor_footer(const KalmoState& state) {
  show_page_with_footer(state, {
                                   " <7> Update Data  <0> Return Without Updating Data",
                                   " Press <1> or <2> or <3> or <4> to see Kalmo Pages",
                                   "     Press <*> to change the header/title line",
                                   "   Press a letter to change one of your programs",
                               });
}

void edit_title(KalmoState& state) {
  clear_screen();
  dos::console_print(" \r\n");
  // The title's own LF leaves row 3 empty.
  dos::console_print("Title  %s\r\n", state.menu_title.c_str());
  dos::console_print(" \r\n");
  dos::console_print(" \r\n");
  dos::console_print(" Please input new title below\r\n");
  dos::console_print("       Limit a title to\r\n");
  dos::console_print("        19 characters\r\n");
  dos::console_print("        To fit in the\r\n");
  dos::console_print("         Title Space\r\n");
  dos::console_print(" Finish entry with ENTER key\r\n");
  dos::console_print(" \r\n");
  dos::console_print(" \r\n");
  dos::console_print("Enter your new Title ");
  store_typed_line(state.menu_title, dos::read_console_line());
  state.menu_title.append_line_feed();
}

void edit_entry(MenuEntry& entry) {
  clear_screen();
  dos::console_print(" \r\n");
  // Each old field moves on to the next row with its own LF.
  dos::console_print("Name  %s\r", entry.name().c_str());
  for (int number = 1; number <= command_line_count; ++number) {
    dos::console_print("Line%d %s\r", number, entry.command_line(number).c_str());
  }
  dos::console_print(" \r\n");
  dos::console_print(" Input commands below - Finish each with ENTER key\r\n");
  dos::console_print(" \r\n");
  dos::console_print("Enter your new Name  ");
  store_typed_line(entry.name(), dos::read_console_line());
  for (int number = 1; number <= command_line_count; ++number) {
    dos::console_print("Enter your new Line%d ", number);
    store_typed_line(entry.fields[number], dos::read_console_line());
  }
  for (TextField& field : entry.fields) {
    field.append_line_feed();
  }
}

void store_typed_line(TextField& field, const std::optional<std::string>& typed) {
  std::string kept;
  if (typed) {
    std::remove_copy_if(typed->begin(), typed->end(), std::back_inserter(kept), is_control_character);
  }
  kept.resize(std::min<std::size_t>(kept.size(), typed_characters));
  field.assign(kept);
}

}  // namespace kalmo
