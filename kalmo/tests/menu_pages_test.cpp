#include "kalmo/menu_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "kalmo/tests/kalmo_test_support.h"

namespace kalmo_test {
namespace {

// A screen row with `left` from column 2 and `right` from column 42.
std::string columns(const std::string& left, const std::string& right) {
  std::string text = " " + left;
  if (!right.empty()) {
    text += std::string(41 - text.size(), ' ') + right;
  }
  return text;
}

std::string page_row(int first_entry, int row_on_page) {
  const int left = first_entry + row_on_page;
  const std::string left_letter(1, static_cast<char>('A' + row_on_page));
  const std::string right_letter(1, static_cast<char>('N' + row_on_page));
  return columns("<" + left_letter + "> Name " + std::to_string(left),
                 "<" + right_letter + "> Name " + std::to_string(left + 13));
}

class MenuPages : public KalmoTest {
 protected:
  MenuPages() { write_file("KALMO.DAT", dos_text(lines)); }

  void expect_page(int first_entry) const {
    for (int row_on_page = 0; row_on_page < 13; ++row_on_page) {
      EXPECT_EQ(row(4 + row_on_page), page_row(first_entry, row_on_page)) << "row " << 4 + row_on_page;
    }
  }

  const std::vector<std::string> lines = numbered_menu_lines();
};

struct PageScreenCase {
  std::string keys;
  std::string golden;
};

class PageScreen : public ::testing::TestWithParam<PageScreenCase> {};

// The first page at start; the digits one to four show their pages.
TEST_P(PageScreen, APageShowsTheTitleTheNamesAndTheFooter) {
  const test_support::ProgramRun run = run_kalmo(GetParam().keys);
  EXPECT_TRUE(run.input_ended);
  EXPECT_EQ(run.screen_rows, golden_screen(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageScreen,
                         ::testing::Values(PageScreenCase{"", "page_1"}, PageScreenCase{"1", "page_1"},
                                           PageScreenCase{"2", "page_2"}, PageScreenCase{"3", "page_3"},
                                           PageScreenCase{"4", "page_4"}, PageScreenCase{"*", "information"}));

struct LaunchCase {
  const char* keys;
  int entry;
};

class Launch : public MenuPages, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, WritesTheEntrysCommandLinesAndEnds) {
  console->type(GetParam().keys);
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(row(1), "Now writing PROGRAM.BAT");
  EXPECT_EQ(read_file("PROGRAM.BAT"), batch_text_of(lines, GetParam().entry));
}

INSTANTIATE_TEST_SUITE_P(MenuPages, Launch,
                         ::testing::Values(LaunchCase{"3b", 53}, LaunchCase{"3B", 53}, LaunchCase{"a", 0},
                                           LaunchCase{"Z", 25}, LaunchCase{"2c", 28}, LaunchCase{"4z", 103},
                                           LaunchCase{"45m", 90}, LaunchCase{"3*1a", 0}));

TEST_F(MenuPages, TheDefaultEntryWritesItsNineLines) {
  std::filesystem::remove(path_of("KALMO.DAT"));
  console->type("q");
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"),
            dos_text({"START ", "line2 ", "line3 ", "line4 ", "line5 ", "line6 ", "line7 ", "line8 ", "line9 "}));
}

// A menu file written by hand with only two entries: every letter stays on
// its own row, and an entry the file does not reach launches nine empty lines.
TEST_F(MenuPages, AShortMenuKeepsEveryLetterOnItsRowAndAnEmptyEntryWritesNineLines) {
  write_file("KALMO.DAT", dos_text(short_menu_lines()));
  console->type("c");
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), dos_text(std::vector<std::string>(9, "")));

  restart_console();
  run_menu();
  EXPECT_EQ(row(1), std::string(20, ' ') + "Disk # Short menu");
  EXPECT_EQ(row(4), columns("<A> First", "<N>"));
  EXPECT_EQ(row(5), columns("<B> Second", "<O>"));
  for (int row_on_page = 2; row_on_page < 13; ++row_on_page) {
    const std::string left_letter(1, static_cast<char>('A' + row_on_page));
    const std::string right_letter(1, static_cast<char>('N' + row_on_page));
    EXPECT_EQ(row(4 + row_on_page), columns("<" + left_letter + ">", "<" + right_letter + ">"));
  }
}

TEST_F(MenuPages, KeysWithoutMeaningShowThePageAgain) {
  for (const char* key : {"5", "8", "9", "#", "!", " ", "\r", "\x1b"}) {
    restart_console();
    console->type("2");
    console->type(key);
    dos::ProgramEnd end = run_menu();
    SCOPED_TRACE(std::string("key ") + key);
    EXPECT_TRUE(end.input_ended);
    expect_page(26);
    EXPECT_FALSE(file_exists("PROGRAM.BAT"));
  }
}

TEST_F(MenuPages, SevenEndsAtTheDosPromptAndLeavesAnEarlierBatchFile) {
  write_file("PROGRAM.BAT", "earlier\r\n");
  console->type("7");
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(row(1), "You are now at the DOS prompt");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(read_file("PROGRAM.BAT"), "earlier\r\n");
}

TEST_F(MenuPages, ALetterThatLeavesTheInformationScreenLaunchesNothing) {
  console->type("*b");
  dos::ProgramEnd end = run_menu();

  EXPECT_TRUE(end.input_ended);
  expect_page(0);
  EXPECT_FALSE(file_exists("PROGRAM.BAT"));
}

TEST_F(MenuPages, DigitsTypedOnTheInformationScreenActAsOnThePage) {
  console->type("*2");
  run_menu();
  expect_page(26);

  restart_console();
  console->type("*0");
  run_menu();
  EXPECT_EQ(row(20), std::string(11, ' ') + " <7> Update Data  <0> Return Without Updating Data");

  restart_console();
  console->type("*7");
  dos::ProgramEnd end = run_menu();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(row(1), "You are now at the DOS prompt");
}

TEST_F(MenuPages, AKeyWithoutCharacterActsThroughItsScanCode) {
  console->press(dos::scan_code::up);  // 72 is "H"
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), batch_text_of(lines, 7));

  std::filesystem::remove(path_of("PROGRAM.BAT"));
  restart_console();
  console->type("2");
  console->press(dos::scan_code::left);  // 75 is "K"
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), batch_text_of(lines, 36));
}

// The page waits 7 passes of 32,222 polls, two key tests each: a key that
// comes with the last poll is still read on the page, one poll later it is
// the idle prompt's.
TEST_F(MenuPages, APageWaitsSevenPassesOfPolls) {
  console->type("a", page_wait_key_tests);
  EXPECT_EQ(run_menu().exit_code, 0);
  EXPECT_EQ(read_file("PROGRAM.BAT"), batch_text_of(lines, 0));

  std::filesystem::remove(path_of("PROGRAM.BAT"));
  restart_console();
  console->type("a", page_wait_key_tests + 1);
  dos::ProgramEnd end = run_menu();
  EXPECT_TRUE(end.input_ended);
  EXPECT_FALSE(file_exists("PROGRAM.BAT"));
  expect_page(0);
}

// "*" is read with the first key test; the information screen then waits
// 9 passes, after which a key belongs to the idle prompt.
TEST_F(MenuPages, TheInformationScreenWaitsNinePassesOfPolls) {
  console->type("*");
  console->type("2", 1 + info_wait_key_tests);
  run_menu();
  expect_page(26);

  restart_console();
  console->type("*");
  console->type("2", 1 + info_wait_key_tests + 1);
  run_menu();
  expect_page(0);
}

struct PromptPositionCase {
  int position;  // counted from 0
  int column;
  int row;
};

class IdlePrompt : public MenuPages, public ::testing::WithParamInterface<PromptPositionCase> {};

TEST_P(IdlePrompt, MovesOneColumnAtATimeOverRowsTwoTo22) {
  const PromptPositionCase& position = GetParam();
  console->type("7", page_wait_key_tests + position.position * prompt_position_key_tests + 1);
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(row(position.row), std::string(position.column - 1, ' ') + "Press any key to continue");
  EXPECT_EQ(row(position.row + 1), "You are now at the DOS prompt");
}

INSTANTIATE_TEST_SUITE_P(MenuPages, IdlePrompt,
                         ::testing::Values(PromptPositionCase{0, 5, 2}, PromptPositionCase{1, 6, 2},
                                           PromptPositionCase{45, 50, 2}, PromptPositionCase{46, 5, 3},
                                           PromptPositionCase{965, 50, 22}, PromptPositionCase{966, 5, 2}));

TEST_F(MenuPages, AKeyAtTheIdlePromptBringsTheSamePageBack) {
  console->type("3");
  console->type("x", 1 + page_wait_key_tests + 10);
  dos::ProgramEnd end = run_menu();

  EXPECT_TRUE(end.input_ended);
  expect_page(52);
  EXPECT_FALSE(file_exists("PROGRAM.BAT"));
}

TEST_F(MenuPages, ALongNameTakesMoreThanOneRow) {
  std::vector<std::string> long_names = lines;
  long_names[1] = std::string(34, 'L');            // entry A: "<A> " and 34 fill the left column
  long_names[1 + 10 * 13] = std::string(36, 'R');  // entry N: the right column holds 35
  write_file("KALMO.DAT", dos_text(long_names));
  run_menu();

  EXPECT_EQ(row(4), columns("<A> " + std::string(34, 'L'), "<N> " + std::string(35, 'R')));
  EXPECT_EQ(row(5), columns("", "R"));
  EXPECT_EQ(row(6), page_row(0, 1));
  EXPECT_EQ(row(16), page_row(0, 11));
  EXPECT_EQ(row(17), page_row(0, 12));
}

TEST_F(MenuPages, ABatchFileThatDoesNotOpenEndsWithExitCodeOne) {
  std::filesystem::create_directory(path_of("PROGRAM.BAT"));
  console->type("a");
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(1), "Now writing PROGRAM.BAT");
  EXPECT_EQ(row(2), "File PROGRAM.BAT does not open");
}

TEST_F(MenuPages, ABatchFileCutShortByAFullDiskIsNotLeftBehind) {
  make_full_disk_file("PROGRAM.BAT");
  console->type("a");
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(2), "Not able to write PROGRAM.BAT");
  EXPECT_FALSE(file_exists("PROGRAM.BAT"));
}

TEST_F(MenuPages, TheIdlePromptStartsAtRowTwoColumnFive) {
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] { kalmo::idle_prompt(state); });

  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(row(2), "    Press any key to continue");
  EXPECT_EQ(console->screen_text(), "\n    Press any key to continue\n");
}

}  // namespace
}  // namespace kalmo_test
