#include "kalmo/menu_pages.h"

#include <array>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/system_services.h"
#include "kalmo/menu_editor.h"
#include "kalmo/menu_file.h"

namespace kalmo {
namespace {

constexpr int first_prompt_row = 2;
constexpr int last_prompt_row = 22;
constexpr int first_prompt_column = 5;
constexpr int last_prompt_column = 50;
constexpr int column_entries = 13;

constexpr std::array<const char*, 22> info_lines = {
    " ",
    "The Kalmo program is a simple -4- page menu with",
    "104 (A-thru-Z) choices to branch out & run other",
    "programs on a disk - be it hard disk or a floppy.",
    "Each choice is a name and up to 9 command lines.",
    " ",
    "By means of using an 'infinite loop' BATch file,",
    "the Kalmo program, and a KALMO.DAT file that the",
    "computer user may customize to provide up to 104",
    "menu choices, you will have a quick menu system.",
    "Use the Kalmo program itself, to redo KALMO.DAT.",
    " ",
    "Type a letter on a page, and Kalmo writes that",
    "choice's command lines into PROGRAM.BAT and ends;",
    "your loop BATch file runs PROGRAM.BAT, then starts",
    "Kalmo again. Press <0> on a page to change the",
    "title or a choice, and <7> there to save it all.",
    " ",
    "     -- press any key to return to menu --",
    " ",
    "<7> on a menu page writes no PROGRAM.BAT, so your",
    "loop BATch file can tell that it is time to stop.",
};

// Two key tests make one poll; only the second one counts.
bool poll_keyboard(KalmoState& state) {
  dos::key_pending();
  if (!dos::key_pending()) {
    return false;
  }
  state.current_key = dos::read_key();
  state.no_key = false;
  return true;
}

// One column of 13 entries: "<A> " and the name, whose own LF moves on.
void show_page_column(const KalmoState& state, char first_letter, int first_entry) {
  for (int row = 0; row < column_entries; ++row) {
    const std::string letter(1, static_cast<char>(first_letter + row));
    const MenuEntry& entry = *state.menu_entries[state.page_base + first_entry + row];
    dos::console_print("<%s> %s\r", letter.c_str(), entry.name().c_str());
  }
}

// One pass of the menu loop. The letter test sees only the key read on the
// page, so a letter that leaves the information screen launches nothing.
void run_menu_pass(KalmoState& state) {
  state.current_key = no_command_key;
  show_menu_footer(state);
  wait_for_key(state, page_wait_passes);
  letter_slot(state, state.current_key);
  clear_screen();
  if (state.current_key == '*') {
    show_info_screen();
    wait_for_key(state, info_wait_passes);
    clear_screen();
  }
  choose_page(state);
  if (state.current_key == '0') {
    run_editor(state);
  }
  if (state.letter_chosen) {
    write_program_batch(*state.menu_entries[state.page_base + state.chosen_slot]);
  }
  if (state.no_key) {
    idle_prompt(state);
  }
}

}  // namespace

void clear_screen() {
  dos::set_window(1, 1, 80, 25);
  dos::clear_window();
}

void show_page(const KalmoState& state) {
  clear_screen();
  dos::set_window(21, 1, 80, 3);
  dos::console_print("Disk # %s\r", state.menu_title.c_str());
  dos::console_print("-------------------------\n");
  dos::set_window(2, 4, 39, 19);
  show_page_column(state, 'A', 0);
  dos::set_window(42, 4, 80, 19);
  show_page_column(state, 'N', column_entries);
}

void show_page_with_footer(const KalmoState& state, const FooterLines& footer) {
  show_page(state);
  dos::set_window(12, 20, 80, 25);
  for (const char* line : footer) {
    dos::console_print("%s\r\n", line);
  }
}

void show_menu_footer(const KalmoState& state) {
  show_page_with_footer(state, {
                                   " <7> Exit to DOS  <*> for info about Kalmo program",
                                   " Press <1> or <2> or <3> or <4> to see Kalmo Pages",
                                   "   Press <0> to enter or change program commands",
                                   "    Type in a letter to run one of the programs",
                               });
}

void show_info_screen() {
  dos::clear_window();
  dos::set_window(15, 1, 80, 25);
  for (const char* line : info_lines) {
    dos::console_print("%s\r\n", line);
  }
}

void wait_for_key(KalmoState& state, int passes) {
  state.no_key = true;
  for (int pass = 0; pass < passes; ++pass) {
    for (int poll = 0; poll < polls_per_pass; ++poll) {
      if (poll_keyboard(state)) {
        return;
      }
    }
  }
}

void idle_prompt(KalmoState& state) {
  dos::set_window(1, 1, 80, 25);
  for (;;) {
    for (int row = first_prompt_row; row <= last_prompt_row; ++row) {
      for (int column = first_prompt_column; column <= last_prompt_column; ++column) {
        dos::clear_window();
        dos::move_cursor(column, row);
        dos::console_print("Press any key to continue\r\n");
        for (int poll = 0; poll < polls_per_prompt_position; ++poll) {
          if (poll_keyboard(state)) {
            return;
          }
        }
      }
    }
  }
}

void letter_slot(KalmoState& state, int key) {
  state.letter_chosen = true;
  if (key >= 'A' && key <= 'Z') {
    state.chosen_slot = key - 'A';
  } else if (key >= 'a' && key <= 'z') {
    state.chosen_slot = key - 'a';
  } else {
    state.letter_chosen = false;
  }
}

void choose_page(KalmoState& state) {
  if (state.current_key >= '1' && state.current_key <= '4') {
    state.page_base = (state.current_key - '1') * entries_per_page;
  }
}

void write_program_batch(const MenuEntry& entry) {
  dos::console_print("Now writing PROGRAM.BAT \r\n");
  dos::TextStreamHandle batch = dos::open_text(program_batch_name, "w");
  if (!batch) {
    fail_with_message("File PROGRAM.BAT does not open ");
  }
  for (int number = 1; number <= command_line_count; ++number) {
    dos::write_text(*batch, entry.command_line(number).text());
  }
  // A batch file cut short could run half a command: it must not be left.
  if (dos::close(batch) != dos::result::success) {
    dos::delete_file(program_batch_name);
    fail_with_message("Not able to write PROGRAM.BAT ");
  }
  dos::exit_program(0);
}

void run_menu() {
  KalmoState state;
  clear_screen();
  create_menu_file_if_missing();
  load_menu_file(state);
  while (state.current_key != '7') {
    run_menu_pass(state);
  }
  dos::console_print("You are now at the DOS prompt \n");
  dos::exit_program(0);
}

}  // namespace kalmo
