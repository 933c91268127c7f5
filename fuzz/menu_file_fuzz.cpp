// Any bytes as "KALMO.DAT": the menu loads them, shows its four pages and
// saves the menu again, and the saved file holds exactly what was loaded.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/platform/headless.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"
#include "kalmo/kalmo_state.h"
#include "kalmo/menu_file.h"
#include "kalmo/menu_pages.h"

namespace {

using fuzzing::require;

// The fields one after the other, as a save writes them.
std::string loaded_text(const kalmo::KalmoState& state) {
  std::string text(state.menu_title.text());
  for (const kalmo::MenuEntry* entry : state.menu_entries) {
    for (const kalmo::TextField& field : entry->fields) {
      text += field.text();
    }
  }
  return text;
}

// A field holds one line with its LF, or the first 69 characters of a
// longer one: a short file leaves no field without its line end.
bool every_field_is_one_line(const kalmo::KalmoState& state) {
  auto is_one_line = [](const kalmo::TextField& field) {
    return field.text().size() == kalmo::field_characters || field.text().ends_with('\n');
  };
  if (!is_one_line(state.menu_title)) {
    return false;
  }
  for (const kalmo::MenuEntry* entry : state.menu_entries) {
    for (const kalmo::TextField& field : entry->fields) {
      if (!is_one_line(field)) {
        return false;
      }
    }
  }
  return true;
}

// The file on disk has CR LF where the menu holds LF.
std::string with_dos_line_ends(const std::string& text) {
  std::string dos_text;
  for (char character : text) {
    if (character == '\n') {
      dos_text += '\r';
    }
    dos_text += character;
  }
  return dos_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_scratch_file(kalmo::menu_file_name, std::span(data, size));
  dos::HeadlessConsole console(fuzzing::scratch_settings());
  kalmo::KalmoState state;
  const dos::ProgramEnd end = console.run([&] {
    kalmo::create_menu_file_if_missing();
    kalmo::load_menu_file(state);
    for (int page = 0; page < kalmo::page_count; ++page) {
      state.page_base = page * kalmo::entries_per_page;
      kalmo::show_page(state);
    }
    kalmo::save_menu_file(state);
  });
  require(end.exit_code == 0 && !end.input_ended, "any menu file loads and saves");
  require(fuzzing::read_scratch_file(kalmo::menu_file_name) == with_dos_line_ends(loaded_text(state)),
          "the save writes back what was loaded");
  require(every_field_is_one_line(state), "every field ends in its LF unless a longer line filled it");
  return 0;
}
