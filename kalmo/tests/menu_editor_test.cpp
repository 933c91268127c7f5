#include "kalmo/menu_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kalmo/menu_file.h"
#include "kalmo/tests/kalmo_test_support.h"

namespace kalmo_test {
namespace {

const std::string footer_indent(11, ' ');

// The ten lines typed at the entry prompts, each ended with Enter.
std::string typed_entry(const std::string& name, const std::string& command_prefix) {
  std::string keys = name + "\r";
  for (int line = 1; line <= 9; ++line) {
    keys += command_prefix + std::to_string(line) + "\r";
  }
  return keys;
}

std::vector<std::string> entry_lines(const std::string& command_prefix) {
  std::vector<std::string> result;
  for (int line = 1; line <= 9; ++line) {
    result.push_back(command_prefix + std::to_string(line));
  }
  return result;
}

// `lines` with the ten lines of entry `entry` replaced.
std::vector<std::string> with_entry(std::vector<std::string> lines, int entry, const std::string& name,
                                    const std::string& command_prefix) {
  lines[1 + 10 * entry] = name;
  const std::vector<std::string> commands = entry_lines(command_prefix);
  std::copy(commands.begin(), commands.end(), lines.begin() + 2 + 10 * entry);
  return lines;
}

class MenuEditor : public KalmoTest {
 protected:
  MenuEditor() { write_file("KALMO.DAT", dos_text(lines)); }

  // The left column of a page row, without trailing blanks.
  std::string left_column(int number) const {
    std::string text = console->row_text(number).substr(0, 41);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  void expect_menu_page_shown() const {
    EXPECT_EQ(row(20), footer_indent + " <7> Exit to DOS  <*> for info about Kalmo program");
  }

  const std::vector<std::string> lines = numbered_menu_lines();
};

TEST(MenuEditorScreen, TheEditorPageHasItsOwnFooter) {
  const test_support::ProgramRun run = run_kalmo("02");
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, golden_screen("editor_page_2"));
}

TEST_F(MenuEditor, AnEditLeftWithoutSavingIsLaunchedButNotWritten) {
  console->type("02c" + typed_entry("Changed", "run ") + "0c");
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), dos_text(entry_lines("run ")));
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(lines));
}

TEST_F(MenuEditor, SevenSavesTheWholeMenuAndTheMenuGoesOn) {
  console->type("03b" + typed_entry("Editor", "edit ") + "*My Menu\r7");
  dos::ProgramEnd end = run_menu();

  EXPECT_TRUE(end.input_ended);
  std::vector<std::string> expected = with_entry(lines, 53, "Editor", "edit ");
  expected[0] = "My Menu";
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(expected));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"KALMO.DAT"});
  EXPECT_EQ(row(1), std::string(20, ' ') + "Disk # My Menu");
  EXPECT_EQ(left_column(5), " <B> Editor");
  expect_menu_page_shown();
}

TEST_F(MenuEditor, EnterAtEveryPromptGivesTenEmptyFields) {
  console->type("0a" + std::string(10, '\r') + "7");
  run_menu();
  std::vector<std::string> expected = lines;
  std::fill(expected.begin() + 1, expected.begin() + 11, "");
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(expected));
  EXPECT_EQ(left_column(4), " <A>");
  EXPECT_EQ(left_column(5), " <B> Name 1");

  restart_console();
  console->type("a");
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), dos_text(std::vector<std::string>(9, "")));
}

// An edit of the last entry of a hand-written two-entry menu is saved on
// its own line and comes back there, as page 4 "Z", after a restart.
TEST_F(MenuEditor, AnEditOfAShortMenuIsSavedAndReloadedOnItsOwnEntry) {
  const std::vector<std::string> short_lines = short_menu_lines();
  write_file("KALMO.DAT", dos_text(short_lines));
  console->type("04z" + typed_entry("Last", "last ") + "7");
  run_menu();
  std::vector<std::string> saved = short_lines;
  saved.resize(menu_file_lines);
  saved = with_entry(saved, 103, "Last", "last ");
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(saved));

  restart_console();
  console->type("c");
  run_menu();
  EXPECT_EQ(read_file("PROGRAM.BAT"), dos_text(std::vector<std::string>(9, "")));

  restart_console();
  console->type("4");
  run_menu();
  EXPECT_EQ(row(16), " <M>" + std::string(37, ' ') + "<Z> Last");
  restart_console();
  console->type("4z");
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), dos_text(entry_lines("last ")));
}

TEST_F(MenuEditor, ATypedLineLongerThanAFieldHoldsIsCut) {
  const std::string long_line(100, 'x');
  console->type("0*" + long_line + "\r" + "a" + typed_entry(long_line, long_line) + "7");
  run_menu();

  const std::vector<std::string> saved_lines = [&] {
    std::vector<std::string> result;
    const std::string bytes = read_file("KALMO.DAT");
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", start);
      result.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return result;
  }();
  ASSERT_EQ(saved_lines.size(), 1041u);
  EXPECT_EQ(saved_lines[0], std::string(68, 'x'));
  EXPECT_EQ(saved_lines[1], std::string(68, 'x'));
  EXPECT_EQ(saved_lines[10], std::string(68, 'x'));
  EXPECT_EQ(saved_lines[11], "Name 1");
}

TEST_F(MenuEditor, TheEndOfInputAtAPromptLeavesAnEmptyLine) {
  console->type(
      "0*\x1a\r"
      "a\x1a\rname\r" +
      std::string(9, '\r') + "7");
  run_menu();

  std::vector<std::string> expected = lines;
  expected[0] = "";
  expected[1] = "";
  expected[2] = "name";
  std::fill(expected.begin() + 3, expected.begin() + 11, "");
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(expected));
}

TEST_F(MenuEditor, TheTitleScreenShowsTheOldTitleAndTakesTheNewOne) {
  kalmo::KalmoState state;
  console->type("Hello\r");
  console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::edit_title(state);
  });

  const std::vector<std::string> expected = {
      "",
      "Title  Numbered",
      "",
      "",
      "",
      " Please input new title below",
      "       Limit a title to",
      "        19 characters",
      "        To fit in the",
      "         Title Space",
      " Finish entry with ENTER key",
      "",
      "",
      "Enter your new Title Hello",
      "",
  };
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(row(static_cast<int>(index) + 1), expected[index]) << "row " << index + 1;
  }
  EXPECT_EQ(state.menu_title.text(), "Hello\n");
}

TEST_F(MenuEditor, TheEntryScreenShowsTheOldLinesAndTakesTenNewOnes) {
  kalmo::KalmoState state;
  console->type(typed_entry("Fresh", "new "));
  console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::edit_entry(*state.menu_entries[53]);
  });

  std::vector<std::string> expected = {"", "Name  Name 53"};
  for (int line = 1; line <= 9; ++line) {
    expected.push_back("Line" + std::to_string(line) + " cmd 53." + std::to_string(line));
  }
  expected.insert(expected.end(),
                  {"", " Input commands below - Finish each with ENTER key", "", "Enter your new Name  Fresh"});
  for (int line = 1; line <= 9; ++line) {
    expected.push_back("Enter your new Line" + std::to_string(line) + " new " + std::to_string(line));
  }
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(row(static_cast<int>(index) + 1), expected[index]) << "row " << index + 1;
  }
  const kalmo::MenuEntry& entry = *state.menu_entries[53];
  EXPECT_EQ(entry.name().text(), "Fresh\n");
  EXPECT_EQ(entry.command_line(1).text(), "new 1\n");
  EXPECT_EQ(entry.command_line(9).text(), "new 9\n");
}

TEST_F(MenuEditor, ThePageChosenInTheEditorStaysWhenTheMenuComesBack) {
  console->type("030");
  dos::ProgramEnd end = run_menu();

  EXPECT_TRUE(end.input_ended);
  expect_menu_page_shown();
  EXPECT_EQ(left_column(4), " <A> Name 52");
}

// A file with a line past the 1,041st shows whether a save happened: a
// save leaves that line out.
TEST_F(MenuEditor, AtTheEditorsIdlePromptOnlyZeroActs) {
  std::vector<std::string> longer = lines;
  longer.push_back("past the end");
  write_file("KALMO.DAT", dos_text(longer));
  console->type("0");
  console->type("7", 1 + page_wait_key_tests + 10);
  console->type("0");
  dos::ProgramEnd end = run_menu();

  // "7" neither saved nor left: the editor page came back, and "0" left it.
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(longer));
  expect_menu_page_shown();

  restart_console();
  console->type("0");
  console->type("0", 1 + page_wait_key_tests + 10);
  end = run_menu();
  EXPECT_TRUE(end.input_ended);
  expect_menu_page_shown();
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(longer));
}

TEST_F(MenuEditor, ASaveThatFailsEndsTheProgramAndKeepsTheMenu) {
  console->type("0*Lost\r7");
  dos::ProgramEnd end;
  {
    FullDisk full_disk(4096);
    end = run_menu();
  }

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(1), "Now updating KALMO.DAT");
  EXPECT_EQ(row(2), "Not able to update KALMO.DAT");
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(lines));
}

// Esc typed into a line (say, to give up the line, as on other systems)
// reaches neither the menu file nor the batch file.
TEST_F(MenuEditor, EscTypedIntoALineIsNotStored) {
  console->type("0a" + typed_entry("Na\x1bme", "echo \x1b[2J ") + "7a");
  EXPECT_EQ(run_menu().exit_code, 0);

  const std::string menu = read_file("KALMO.DAT");
  const std::string batch = read_file("PROGRAM.BAT");
  EXPECT_EQ(menu.find('\x1b'), std::string::npos);
  EXPECT_EQ(menu, dos_text(with_entry(lines, 0, "Name", "echo [2J ")));
  EXPECT_EQ(batch, dos_text(entry_lines("echo [2J ")));
}

// Ctrl-Z inside a line and a whole line of Ctrl-Z (the end of input at that
// prompt): neither may reach the file, where Ctrl-Z would end the menu.
TEST_F(MenuEditor, ControlZTypedIntoAnEntryNeverReachesTheFile) {
  std::string keys =
      "0b"
      "Na\x1a"
      "me\r"
      "\x1a\r"
      "\x1a"
      "dir\r";
  for (int line = 3; line <= 9; ++line) {
    keys += "x" + std::to_string(line) + "\r";
  }
  console->type(keys + "7");
  dos::ProgramEnd end = run_menu();
  ASSERT_TRUE(end.input_ended);

  std::vector<std::string> expected = with_entry(lines, 1, "Name", "x");
  expected[12] = "";  // command lines 1 and 2 of entry 1
  expected[13] = "";
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(expected));

  // Loaded again, every entry is where it was, the last one included.
  restart_console();
  kalmo::KalmoState state;
  console->run([&] { kalmo::load_menu_file(state); });
  EXPECT_EQ(state.menu_entries[1]->name().text(), "Name\n");
  EXPECT_EQ(state.menu_entries[1]->command_line(1).text(), "\n");
  EXPECT_EQ(state.menu_entries[1]->command_line(3).text(), "x3\n");
  EXPECT_EQ(state.menu_entries[2]->name().text(), "Name 2\n");
  EXPECT_EQ(state.menu_entries[103]->command_line(9).text(), "cmd 103.9\n");
}

TEST(KalmoTypedLine, KeepsAtMost68StorableCharactersAndTheEndOfInputAsAnEmptyLine) {
  struct Case {
    std::optional<std::string> typed;
    std::string stored;
  };
  const Case cases[] = {
      {std::string("dir"), "dir\n"},
      {std::string(), "\n"},
      {std::nullopt, "\n"},
      {std::string(68, 'y'), std::string(68, 'y') + "\n"},
      {std::string(69, 'y'), std::string(68, 'y') + "\n"},
      {std::string(500, 'y'), std::string(68, 'y') + "\n"},
      // Bytes that the menu file cannot hold in a field are not taken.
      {std::string("a\x1a"
                   "b\0c\rd\ne",
                   9),
       "abcde\n"},
      {std::string(30, '\x1a') + std::string(70, 'z'), std::string(68, 'z') + "\n"},
      // Nor any other control character; the code page's letters are kept.
      {std::string("\x1b[1mb\x01o\tl\x7f"
                   "d\x1f"),
       "[1mbold\n"},
      {std::string("\x84\x94\xb3\xff"), "\x84\x94\xb3\xff\n"},
  };
  for (const Case& one : cases) {
    kalmo::TextField field;
    field.assign("old text\n");
    kalmo::store_typed_line(field, one.typed);
    field.append_line_feed();
    EXPECT_EQ(field.text(), one.stored);
    EXPECT_EQ(field.bytes.back(), '\0');
  }
}

}  // namespace
}  // namespace kalmo_test
