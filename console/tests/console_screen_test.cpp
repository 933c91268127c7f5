#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "console/console.h"
#include "console/platform/headless.h"
#include "console/system_services.h"

namespace {

std::string row(const dos::HeadlessConsole& console, int number) {
  std::string text = console.row_text(number);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ConsoleScreen, PrintFormatsNumbersAndTextsWithWidths) {
  dos::HeadlessConsole console;
  dos::console_print("<A> %d %s\r\n%4d|%8d|%1d|%s", 54, "Atlanta, GA", 7, -12, 123, "end");
  EXPECT_EQ(row(console, 1), "<A> 54 Atlanta, GA");
  EXPECT_EQ(row(console, 2), "   7|     -12|123|end");
}

TEST(ConsoleScreen, ControlCharactersMoveTheCursor) {
  dos::HeadlessConsole console;
  dos::set_window(11, 5, 30, 10);
  dos::console_print("abc\b\bX");  // BS steps left
  EXPECT_EQ(dos::cursor_column(), 3);
  dos::console_print("\n");  // LF keeps the column
  EXPECT_EQ(dos::cursor_row(), 2);
  EXPECT_EQ(dos::cursor_column(), 3);
  dos::console_print("\rY");     // CR to the window's left column
  dos::console_print("\r\b\b");  // BS stops at the left edge
  EXPECT_EQ(dos::cursor_column(), 1);
  EXPECT_EQ(console.row_text(5).substr(10, 3), "aXc");
  EXPECT_EQ(console.row_text(6).substr(10, 1), "Y");
  dos::console_print("\a");
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(console.character_at(11, 6), 'Y');
}

TEST(ConsoleScreen, TextWrapsAtTheWindowEdgeAndScrollsTheWindow) {
  dos::HeadlessConsole console;
  dos::console_print("outside");
  dos::set_window(1, 2, 5, 3);
  dos::console_print("12345ABCDEfg");
  // Row 2 held "12345", row 3 "ABCDE"; "fg" scrolled them up one row.
  EXPECT_EQ(row(console, 1), "outside");
  EXPECT_EQ(row(console, 2), "ABCDE");
  EXPECT_EQ(row(console, 3), "fg");
  EXPECT_EQ(dos::cursor_column(), 3);
  EXPECT_EQ(dos::cursor_row(), 2);
}

struct BulkWriteCase {
  const char* name;
  dos::TextWindow window;
  int start_column;
  int start_row;
  std::size_t length;
};

class BulkWrite : public ::testing::TestWithParam<BulkWriteCase> {};

enum class WriteWay { at_once, one_by_one, one_by_one_looking_at_the_cursor };

// A long text is placed in bulk and scrolls the window at once, and plain
// pieces written one after another are held and placed together; the
// cells, the attributes and the cursor come out as when every character is
// placed by itself (looking at the cursor places what is held).
TEST_P(BulkWrite, PlacesTheSameCellsAsOneCharacterAtATime) {
  const BulkWriteCase& write = GetParam();
  std::string text;
  for (std::size_t index = 0; index < write.length; ++index) {
    text.push_back(static_cast<char>('!' + index % 90));
  }
  text += "\r\nend\n" + text.substr(0, write.length / 3);
  auto screen_after = [&](WriteWay way) {
    dos::HeadlessConsole console;
    dos::set_text_attribute(0x1E);
    dos::clear_window();
    dos::console_write(std::string(2000, '.'));
    dos::set_window(write.window.left, write.window.top, write.window.right, write.window.bottom);
    dos::move_cursor(write.start_column, write.start_row);
    dos::set_text_attribute(0x4F);
    if (way == WriteWay::at_once) {
      dos::console_write(text);
    } else {
      for (char character : text) {
        dos::console_write(std::string_view(&character, 1));
        if (way == WriteWay::one_by_one_looking_at_the_cursor) {
          dos::cursor_column();
        }
      }
    }
    std::vector<std::uint8_t> cells(dos::video_memory().begin(), dos::video_memory().end());
    return std::make_tuple(cells, dos::cursor_column(), dos::cursor_row());
  };
  auto placed_alone = screen_after(WriteWay::one_by_one_looking_at_the_cursor);
  EXPECT_EQ(screen_after(WriteWay::at_once), placed_alone);
  EXPECT_EQ(screen_after(WriteWay::one_by_one), placed_alone);
}

INSTANTIATE_TEST_SUITE_P(Windows, BulkWrite,
                         ::testing::Values(BulkWriteCase{"InsideARow", {1, 1, 80, 25}, 5, 3, 40},
                                           BulkWriteCase{"ScrollingTheScreenByARow", {1, 1, 80, 25}, 70, 25, 30},
                                           BulkWriteCase{"ScrollingTheScreenByManyRows", {1, 2, 80, 25}, 1, 20, 800},
                                           BulkWriteCase{"LongerThanTheScreen", {1, 2, 80, 25}, 33, 24, 5000},
                                           BulkWriteCase{"EndingAtTheLastCell", {1, 1, 80, 25}, 1, 25, 80},
                                           BulkWriteCase{"NarrowWindow", {11, 5, 30, 10}, 7, 4, 97},
                                           BulkWriteCase{"NarrowWindowOverflowing", {11, 5, 30, 10}, 20, 6, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held text takes the attribute and window it was written with, and every
// reader of the screen sees it.
TEST(ConsoleScreen, HeldTextIsPlacedBeforeTheConsoleChanges) {
  dos::HeadlessConsole console;
  dos::set_text_attribute(0x1E);
  dos::console_write("ab");
  dos::set_text_attribute(0x70);
  dos::console_write("cd");
  dos::set_window(1, 3, 80, 25);
  dos::console_write("ef");
  EXPECT_EQ(row(console, 1), "abcd");
  EXPECT_EQ(row(console, 3), "ef");
  EXPECT_EQ(console.attribute_at(2, 1), 0x1E);
  EXPECT_EQ(console.attribute_at(3, 1), 0x70);
  dos::console_write("gh");
  EXPECT_EQ(dos::video_memory()[dos::cell_offset(3, 3)], 'g');
}

TEST(ConsoleScreen, WindowsOffTheScreenOrInsideOutAreIgnored) {
  dos::HeadlessConsole console;
  dos::set_window(21, 1, 80, 3);
  for (auto [left, top, right, bottom] : {std::array{0, 1, 10, 10}, std::array{1, 1, 81, 10}, std::array{10, 1, 9, 10},
                                          std::array{1, 5, 10, 4}, std::array{1, 1, 10, 26}}) {
    dos::set_window(left, top, right, bottom);
    dos::TextWindow window = dos::current_window();
    EXPECT_EQ(window.left, 21);
    EXPECT_EQ(window.bottom, 3);
  }
  dos::move_cursor(61, 1);  // outside the 60-column window
  EXPECT_EQ(dos::cursor_column(), 1);
  dos::move_cursor(60, 3);
  EXPECT_EQ(dos::cursor_column(), 60);
  EXPECT_EQ(dos::cursor_row(), 3);
}

TEST(ConsoleScreen, ClearingUsesTheCurrentAttribute) {
  dos::HeadlessConsole console;
  dos::console_print("keep this row");
  dos::set_window(3, 2, 6, 3);
  dos::set_text_colour(14);
  dos::set_text_background(1);
  dos::clear_window();
  EXPECT_EQ(console.attribute_at(3, 2), 0x1E);
  EXPECT_EQ(console.attribute_at(6, 3), 0x1E);
  EXPECT_EQ(console.attribute_at(7, 3), 0x07);
  EXPECT_EQ(row(console, 1), "keep this row");
  dos::set_window(1, 1, 80, 25);
  dos::move_cursor(5, 1);
  dos::clear_to_end_of_line();
  EXPECT_EQ(row(console, 1), "keep");
}

TEST(ConsoleScreen, ClearingAWindowAsWideAsTheScreenKeepsTheRowsAroundIt) {
  dos::HeadlessConsole console;
  dos::console_print("above\r\ninside\r\ninside too\r\nbelow");
  dos::set_window(1, 2, 80, 3);
  dos::set_text_attribute(0x4F);
  dos::clear_window();
  EXPECT_EQ(row(console, 1), "above");
  EXPECT_EQ(row(console, 2), "");
  EXPECT_EQ(row(console, 3), "");
  EXPECT_EQ(row(console, 4), "below");
  EXPECT_EQ(console.attribute_at(1, 2), 0x4F);
  EXPECT_EQ(console.attribute_at(80, 3), 0x4F);
  EXPECT_EQ(console.attribute_at(1, 4), 0x07);
  EXPECT_EQ(console.attribute_at(80, 1), 0x07);
}

TEST(ConsoleScreen, InsertLineMovesTheRowsBelowDownInsideTheWindow) {
  dos::HeadlessConsole console;
  dos::set_window(1, 1, 10, 3);
  dos::console_print("one\r\ntwo\r\nthree");
  dos::move_cursor(1, 2);
  dos::insert_line();
  EXPECT_EQ(row(console, 1), "one");
  EXPECT_EQ(row(console, 2), "");
  EXPECT_EQ(row(console, 3), "two");  // "three" was the window's last row
}

TEST(ConsoleScreen, VideoMemoryIsTheScreen) {
  dos::HeadlessConsole console;
  auto memory = dos::video_memory();
  std::size_t offset = (3 - 1) * 160 + (10 - 1) * 2;
  memory[offset] = 0xC9;
  memory[offset + 1] = 0x70;
  EXPECT_EQ(console.character_at(10, 3), 0xC9);
  EXPECT_EQ(console.attribute_at(10, 3), 0x70);
  EXPECT_EQ(console.row_text(3).substr(9, 3), "╔");
  EXPECT_EQ(dos::cursor_column(), 1);
}

TEST(ConsoleKeyboard, KeysWithoutCharacterArriveAsZeroThenScanCode) {
  dos::HeadlessConsole console;
  console.type("a");
  console.press(dos::scan_code::f1);
  std::vector<int> keys;
  dos::ProgramEnd end = console.run([&keys] {
    for (;;) {
      keys.push_back(dos::read_key());
    }
  });
  EXPECT_TRUE(end.input_ended);
  EXPECT_EQ(keys, (std::vector<int>{'a', 0, 59}));
}

// Polls paid for by a rest answer "no key" without looking; the scan code
// of a key just read is not one of them.
TEST(ConsoleKeyboard, TheScanCodeOfAKeyJustReadIsPendingDuringPaidPolls) {
  dos::HeadlessConsole console;
  console.press(dos::scan_code::f1);
  console.run([] {
    dos::detail::paid_polls = 100;
    EXPECT_EQ(dos::read_key(), 0);
    EXPECT_TRUE(dos::key_pending());
    EXPECT_EQ(dos::read_key(), 59);
  });
}

TEST(ConsoleKeyboard, PendingKeysAreCountedInPollsAndNotConsumed) {
  dos::HeadlessConsole console;
  console.type("x", 1000);
  int polls_without_key = 0;
  console.run([&polls_without_key] {
    while (!dos::key_pending()) {
      ++polls_without_key;
    }
    EXPECT_TRUE(dos::key_pending());
    EXPECT_EQ(dos::read_key(), 'x');
    dos::exit_program(3);
  });
  EXPECT_EQ(polls_without_key, 999);
}

TEST(ConsoleKeyboard, ExitProgramReportsItsCode) {
  dos::HeadlessConsole console;
  dos::ProgramEnd end = console.run([] { dos::exit_program(7); });
  EXPECT_EQ(end.exit_code, 7);
  EXPECT_FALSE(end.input_ended);
}

TEST(ConsoleKeyboard, PrintScreenNeverReachesTheProgram) {
  dos::HeadlessConsole console;
  console.press_print_screen();
  console.type("k");
  int key = 0;
  console.run([&key] { key = dos::read_key(); });
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(console.print_screen_requests(), 1);
}

TEST(ConsoleKeyboard, ReadConsoleLineEchoesAndEdits) {
  dos::HeadlessConsole console;
  console.type("Hellp\bo World\r");
  std::optional<std::string> line;
  console.run([&line] { line = dos::read_console_line(); });
  EXPECT_EQ(line, "Hello World");
  EXPECT_EQ(row(console, 1), "Hello World");
  EXPECT_EQ(dos::cursor_row(), 2);
  EXPECT_EQ(dos::cursor_column(), 1);
}

TEST(ConsoleKeyboard, ControlZAsTheLineIsTheEndOfInput) {
  dos::HeadlessConsole console;
  console.type("\x1a\r");
  std::optional<std::string> line = "unchanged";
  console.run([&line] { line = dos::read_console_line(); });
  EXPECT_EQ(line, std::nullopt);
}

TEST(ConsoleScreen, CursorShapeAndBlinking) {
  dos::HeadlessConsole console;
  EXPECT_EQ(dos::cursor_shape(), 0x0607);
  dos::set_cursor_shape(0x2020);
  EXPECT_EQ(dos::cursor_shape(), 0x2020);
  EXPECT_EQ(dos::video_mode(), 3);
}

TEST(ConsoleScreen, ScreenTextLeavesOutTrailingBlanksAndRows) {
  dos::HeadlessConsole console;
  dos::move_cursor(3, 2);
  dos::console_print("\x01 \xdb");
  EXPECT_EQ(console.screen_text(), "\n  ☺ █\n");
}

}  // namespace
