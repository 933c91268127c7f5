// Any bytes as keys for the editors (the first byte chooses which): a zero
// byte and the byte after it are a key without a character, whose scan code
// that byte picks, every other byte is a character key.
// - quilldex's field entry, a form of two 60-column fields: when the form is
//   left, with an exit code the form has, each field it reached comes back
//   exactly 60 characters long, and the screen shows every value;
// - quilldex's path entry: it ends with 0 and two directories in capitals
//   ending in "\", or with 252, or waits for more keys;
// - kalmo's menu editor on the default menu: every field holds a text the
//   menu file can hold, and a save and a new load give back the same menu.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "console/platform/headless.h"
#include "console/system_services.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"
#include "kalmo/kalmo_state.h"
#include "kalmo/menu_editor.h"
#include "kalmo/menu_file.h"
#include "quilldex/field_entry.h"
#include "quilldex/path_entry.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/short_strings.h"

namespace {

using fuzzing::require;

// F1, Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del, Ctrl-Left,
// Ctrl-Right, Ctrl-End, Shift-Tab, F10.
constexpr std::array<int, 16> scan_codes = {59, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 115, 116, 117, 15, 68};
constexpr int field_width = 60;
constexpr int first_value_column = 13;  // after the one-blank prompt at column 12

void type_keys(dos::HeadlessConsole& console, std::string_view keys) {
  std::string characters;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (keys[index] != '\0' || index + 1 == keys.size()) {
      characters += keys[index];
      continue;
    }
    console.type(characters);
    characters.clear();
    console.press(scan_codes[static_cast<std::uint8_t>(keys[++index]) % scan_codes.size()]);
  }
  console.type(characters);
}

void edit_form(std::string_view keys) {
  dos::HeadlessConsole console(fuzzing::scratch_settings());
  type_keys(console, keys);
  quilldex::FormState form;
  quilldex::FatalError error;
  const std::string first_at_start = "C:\\DATA\\";
  std::string first = first_at_start;
  std::string second;
  const dos::ProgramEnd end = console.run([&] {
    quilldex::SayGet(form, error, 12, 10, " ", first, quilldex::character_field_kind, field_width, 0);
    quilldex::SayGet(form, error, 12, 16, " ", second, quilldex::character_field_kind, field_width, 0);
    quilldex::EnableEscape(form);
    quilldex::ReadGets(form);
  });
  require(end.input_ended || end.exit_code == 0, "the form ends no program");
  if (end.input_ended) {
    return;
  }
  const std::uint8_t exit = form.ReadExitCode;
  require(exit == quilldex::left_forwards || exit == quilldex::left_by_ctrl_q || exit == quilldex::left_by_escape ||
              exit == quilldex::left_backwards || exit == quilldex::left_by_page_down,
          "the form is left in one of its ways");
  // A field the form never reached keeps its value; every field shows it.
  for (const auto& [value, original, row] :
       {std::tuple{first, first_at_start, 10}, std::tuple{second, std::string{}, 16}}) {
    require(value == original || value.size() == field_width, "a field reached comes back field long");
    std::string shown = value.substr(0, field_width);
    shown.resize(field_width, ' ');
    require(console.row_bytes(row).substr(first_value_column - 1, field_width) == shown, "the screen shows the value");
  }
}

void enter_paths(std::string_view keys) {
  dos::HeadlessConsole console(fuzzing::drive_c_settings(fuzzing::scratch_directory()));
  type_keys(console, keys);
  quilldex::Quilldex program;
  int result = -1;
  const dos::ProgramEnd end = console.run([&] { result = quilldex::EnterPaths(program); });
  require(end.input_ended || end.exit_code == 0, "the path entry ends no program");
  if (end.input_ended) {
    return;
  }
  require(result == 0 || result == 252, "the path entry passes or is left");
  if (result != 0) {
    return;
  }
  for (const std::string& path : {program.SourcePath, program.DestinationPath}) {
    require(path.ends_with("\\") && path.size() <= quilldex::path_length, "a proved path is a directory's");
    require(quilldex::UpCaseText(path) == path, "a proved path is in capitals");
  }
  console.run([&] {
    for (const std::string& path : {program.SourcePath, program.DestinationPath}) {
      require(dos::change_directory(path.size() > 3 ? path.substr(0, path.size() - 1) : path) == 0,
              "a proved path is entered");
    }
  });
}

bool holds_a_menu_text(const kalmo::TextField& field) {
  const std::string_view text = field.text();
  const std::size_t line_feed = text.find('\n');
  return text.size() <= kalmo::field_characters && text.find('\r') == std::string_view::npos &&
         text.find('\x1A') == std::string_view::npos &&
         (line_feed == std::string_view::npos || line_feed + 1 == text.size());
}

std::string menu_text(const kalmo::KalmoState& state) {
  std::string text(state.menu_title.text());
  for (const kalmo::MenuEntry* entry : state.menu_entries) {
    for (const kalmo::TextField& field : entry->fields) {
      text.append(field.text()).push_back('\0');
    }
  }
  return text;
}

void edit_menu(std::string_view keys) {
  fuzzing::remove_scratch_file(kalmo::menu_file_name);
  dos::HeadlessConsole console(fuzzing::scratch_settings());
  type_keys(console, keys);
  kalmo::KalmoState state;
  const dos::ProgramEnd end = console.run([&] {
    kalmo::create_menu_file_if_missing();
    kalmo::load_menu_file(state);
    kalmo::run_editor(state);
  });
  require(end.input_ended || end.exit_code == 0, "the editor ends no program");
  require(holds_a_menu_text(state.menu_title), "the title is a text the menu file holds");
  for (const kalmo::MenuEntry* entry : state.menu_entries) {
    require(std::all_of(entry->fields.begin(), entry->fields.end(), holds_a_menu_text),
            "an entry's fields are texts the menu file holds");
  }
  kalmo::KalmoState loaded;
  const dos::ProgramEnd reloaded = console.run([&] {
    kalmo::save_menu_file(state);
    kalmo::load_menu_file(loaded);
  });
  require(reloaded.exit_code == 0 && menu_text(loaded) == menu_text(state), "a saved menu loads as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view keys(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      edit_form(keys);
      break;
    case 1:
      enter_paths(keys);
      break;
    default:
      edit_menu(keys);
      break;
  }
  return 0;
}
