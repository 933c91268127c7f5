#include "quilldex/file_picker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/console.h"
#include "quilldex/boxed_windows.h"
#include "quilldex/error_display.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::Columns;
using quilldex_test::SettingsIn;
using quilldex_test::TemporaryDirectory;

constexpr std::uint64_t much_later = 1000000;  // a poll count no walk reaches

// Columns 30 to 50 of a row, where the table list stands.
std::string BoxRow(const dos::HeadlessConsole& console, int row) { return Columns(console.row_text(row), 30, 21); }

std::string NameRow(const std::string& name) {
  std::string text = "║ " + name;
  return text + std::string(19 - 1 - name.size(), ' ') + "║";
}

// Tables on drive D:, the program's current directory.
class TablePicker : public ::testing::Test {
 protected:
  TablePicker() : console_(SettingsIn(directory_)) {}

  void MakeTables(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      directory_.write(name, "");
    }
  }

  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    for (int number = count; number >= 1; --number) {
      names.push_back(std::string("T").append(std::to_string(100 + number)).append(".DBF"));
    }
    return names;
  }

  dos::ProgramEnd Select() {
    return console_.run([this] {
      program_.SourcePath = "D:\\";
      program_.DestinationPath = "D:\\OUT\\";
      result_code_ = quilldex::SelectTable(program_);
    });
  }

  TemporaryDirectory directory_;
  dos::HeadlessConsole console_;
  quilldex::Quilldex program_;
  quilldex::PickerState& picker_ = program_.Picker;
  quilldex::FatalError& error_ = program_.Error;
  const std::string& table_name_ = program_.TableName;
  const std::string& output_name_ = program_.OutputName;
  int result_code_ = 0;
};

TEST_F(TablePicker, FiveTablesGiveABoxOfFiveRowsWithoutScrollMarks) {
  MakeTables({"E.DBF", "C.DBF", "A.DBF", "D.DBF", "B.DBF", "NOTES.TXT"});
  dos::ProgramEnd end = Select();
  ASSERT_TRUE(end.input_ended);
  EXPECT_EQ(BoxRow(console_, 10), "╔══Select DBF File══╗");
  EXPECT_EQ(BoxRow(console_, 11), NameRow("A.DBF"));
  EXPECT_EQ(BoxRow(console_, 15), NameRow("E.DBF"));
  EXPECT_EQ(BoxRow(console_, 16), "╚═══════════════════╝");
  EXPECT_EQ(console_.row_text(17), std::string(80, ' '));
  for (int column = 31; column <= 49; ++column) {
    EXPECT_EQ(console_.attribute_at(column, 11), quilldex::GetAttribute);
    EXPECT_EQ(console_.attribute_at(column, 12), quilldex::SayAttribute);
  }
  EXPECT_EQ(dos::cursor_shape(), quilldex::hidden_cursor_shape);
}

TEST_F(TablePicker, FourteenTablesFillTheBoxToRow24AndShowScrollMarks) {
  MakeTables(Numbered(14));
  Select();
  EXPECT_EQ(BoxRow(console_, 11), NameRow("T101.DBF"));
  EXPECT_EQ(BoxRow(console_, 23), NameRow("T113.DBF"));
  EXPECT_EQ(BoxRow(console_, 24), "╚══════════════════↓╝");
}

TEST_F(TablePicker, ThirteenTablesFitWithoutScrollMarks) {
  MakeTables(Numbered(13));
  Select();
  EXPECT_EQ(BoxRow(console_, 23), NameRow("T113.DBF"));
  EXPECT_EQ(BoxRow(console_, 24), "╚═══════════════════╝");
}

TEST_F(TablePicker, EndWalksToTheLastTableAndScrollsTheList) {
  MakeTables(Numbered(14));
  console_.press(dos::scan_code::end);
  console_.press(dos::scan_code::left, much_later);  // ignored: the list stays as it is
  Select();
  EXPECT_EQ(BoxRow(console_, 11), NameRow("T102.DBF"));
  EXPECT_EQ(BoxRow(console_, 23), NameRow("T114.DBF"));
  EXPECT_EQ(BoxRow(console_, 24), "╚═════════════════↑═╝");
  EXPECT_EQ(console_.attribute_at(31, 23), quilldex::GetAttribute);
  EXPECT_EQ(console_.attribute_at(31, 22), quilldex::SayAttribute);
}

TEST_F(TablePicker, UpScrollsBackFromTheTop) {
  MakeTables(Numbered(14));
  console_.press(dos::scan_code::end);
  for (int step = 0; step < 13; ++step) {
    console_.press(dos::scan_code::up, much_later);
  }
  Select();
  EXPECT_EQ(BoxRow(console_, 11), NameRow("T101.DBF"));
  EXPECT_EQ(BoxRow(console_, 12), NameRow("T102.DBF"));
  EXPECT_EQ(console_.attribute_at(31, 11), quilldex::GetAttribute);
  EXPECT_EQ(BoxRow(console_, 24), "╚══════════════════↓╝");
}

TEST_F(TablePicker, EnterChoosesTheTableAndGivesTheOutputName) {
  MakeTables({"CUSTOMER.DBF", "ORDERS.DBF"});
  console_.press(dos::scan_code::down);
  console_.type("\r");
  dos::ProgramEnd end = Select();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(table_name_, "D:\\ORDERS.DBF");
  EXPECT_EQ(output_name_, "D:\\OUT\\ORDERS.PRN");
  EXPECT_EQ(BoxRow(console_, 10), std::string(21, ' '));  // the box is gone again
}

TEST_F(TablePicker, PageDownAndPageUpMoveByAPageOfRows) {
  MakeTables(Numbered(30));
  console_.press(dos::scan_code::page_down);
  console_.press(dos::scan_code::page_down);
  console_.press(dos::scan_code::page_up);
  console_.type("\r");
  Select();
  EXPECT_EQ(table_name_, "D:\\T114.DBF");
}

TEST_F(TablePicker, HomeReturnsToTheFirstTable) {
  MakeTables(Numbered(20));
  console_.press(dos::scan_code::end);
  console_.press(dos::scan_code::home, much_later);
  console_.type("\r", much_later);
  Select();
  EXPECT_EQ(table_name_, "D:\\T101.DBF");
}

TEST_F(TablePicker, KeyPressedDuringTheWalkToTheEndStopsIt) {
  MakeTables(Numbered(20));
  console_.press(dos::scan_code::end);
  console_.type("\r", 3);  // waiting at the third poll, before the third step
  Select();
  EXPECT_EQ(table_name_, "D:\\T103.DBF");
}

TEST_F(TablePicker, ControlKeysActLikeTheMovementKeys) {
  MakeTables(Numbered(20));
  console_.type("\x18\x18\x05");  // Ctrl-X twice, Ctrl-E: down, down, up
  console_.type("\r");
  Select();
  EXPECT_EQ(table_name_, "D:\\T102.DBF");
}

TEST_F(TablePicker, EscapeChoosesNothing) {
  MakeTables({"A.DBF"});
  console_.type("\x1b");
  Select();
  EXPECT_EQ(result_code_, quilldex::no_table_chosen);
  EXPECT_EQ(table_name_, "");
}

// A table is only read: one the user may not change is listed like any.
TEST_F(TablePicker, ReadOnlyTablesAreListed) {
  MakeTables({"A.DBF", "LOCKED.DBF"});
  std::filesystem::permissions(directory_.host_path("LOCKED.DBF"), std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::group_read |
                                                                       std::filesystem::perms::others_read);
  Select();
  EXPECT_EQ(BoxRow(console_, 11), NameRow("A.DBF"));
  EXPECT_EQ(BoxRow(console_, 12), NameRow("LOCKED.DBF"));
  EXPECT_EQ(BoxRow(console_, 13), "╚═══════════════════╝");
}

TEST_F(TablePicker, WithoutTablesTheNoFilesBoxWaitsForEscape) {
  MakeTables({"README.TXT"});
  console_.type("x\r");
  dos::ProgramEnd end = Select();
  ASSERT_TRUE(end.input_ended);
  EXPECT_EQ(BoxRow(console_, 10), "╔════Press <Esc>════╗");
  EXPECT_EQ(BoxRow(console_, 11), "║No Files           ║");
  EXPECT_EQ(BoxRow(console_, 12), "╚═══════════════════╝");

  console_.type("\x1b");
  end = Select();
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(result_code_, quilldex::no_table_chosen);
  EXPECT_EQ(BoxRow(console_, 11), std::string(21, ' '));
}

// Typing a character walks down to the next name that begins with it.
class LetterSearch : public TablePicker {
 protected:
  LetterSearch() {
    MakeTables({"APPLES.DBF", "CARS.DBF", "BIRDS.DBF", "CATS.DBF", "DOGS.DBF", "COWS.DBF", "EELS.DBF"});
  }

  // Types each key after the walk of the one before it has ended, then Enter.
  std::string ChooseAfter(const std::string& keys) {
    std::uint64_t at_poll = 0;
    for (char key : keys) {
      console_.type(std::string(1, key), at_poll);
      at_poll += much_later;
    }
    console_.type("\r", at_poll);
    Select();
    return table_name_;
  }
};

TEST_F(LetterSearch, MovesToTheNextMatchingName) { EXPECT_EQ(ChooseAfter("c"), "D:\\CARS.DBF"); }

TEST_F(LetterSearch, RepeatedCharacterGoesOnToTheNextMatch) { EXPECT_EQ(ChooseAfter("CC"), "D:\\CATS.DBF"); }

TEST_F(LetterSearch, WrapsToTheTop) { EXPECT_EQ(ChooseAfter("cccc"), "D:\\CARS.DBF"); }

TEST_F(LetterSearch, CharacterWithoutMatchComesBackToTheStart) { EXPECT_EQ(ChooseAfter("dz"), "D:\\DOGS.DBF"); }

TEST_F(LetterSearch, KeyWaitingDuringTheWalkStopsItAndIsDiscarded) {
  console_.type("e");
  console_.type("x", 2);  // arrives during the walk to EELS and is thrown away
  console_.type("\r", much_later);
  Select();
  EXPECT_EQ(table_name_, "D:\\CARS.DBF");
}

TEST(PickFromList, ScreenThatCannotBeSavedGivesMinusThree) {
  dos::PlatformSettings settings;
  settings.memory_bytes = 100;
  dos::HeadlessConsole console(settings);
  quilldex::PickerState picker;
  quilldex::SetPickWindow(picker, 30, 10, 50, 24, quilldex::double_line_style, "");
  std::int32_t chosen = 0;
  console.run([&] {
    chosen = quilldex::PickFromList(
        picker, [](std::int32_t index) { return std::to_string(index); }, 1, 3, 1);
  });
  EXPECT_EQ(chosen, quilldex::screen_not_saved);
  EXPECT_EQ(console.row_text(10), std::string(80, ' '));
}

TEST(PickFromList, BoundsAreSwappedAndTheInitialItemHeldBetweenThem) {
  dos::HeadlessConsole console;
  quilldex::PickerState picker;
  quilldex::SetPickWindow(picker, 1, 1, 20, 6, quilldex::single_line_style, "");
  console.type("\r");
  std::int32_t chosen = 0;
  console.run([&] {
    chosen = quilldex::PickFromList(
        picker, [](std::int32_t index) { return " item " + std::to_string(index); }, 9, 2, 40);
  });
  EXPECT_EQ(chosen, 9);
}

TEST(SetPickWindow, EdgesAreHeldOnTheScreenAndPutInOrder) {
  quilldex::PickerState picker;
  quilldex::SetPickWindow(picker, 90, 20, 0, 5, 7, "Title");
  EXPECT_EQ(picker.PickWindow.left, 1);
  EXPECT_EQ(picker.PickWindow.right, 80);
  EXPECT_EQ(picker.PickWindow.top, 5);
  EXPECT_EQ(picker.PickWindow.bottom, 20);
  EXPECT_EQ(picker.PickWindow.style, quilldex::single_line_style);
  EXPECT_EQ(picker.PickWindow.title, "Title");
}

struct OutputNameCase {
  std::string destination;
  std::string table;
  std::string output;
};

class OutputName : public ::testing::TestWithParam<OutputNameCase> {};

TEST_P(OutputName, IsTheDestinationTheTableNameAndPrn) {
  EXPECT_EQ(quilldex::OutputNameFor(GetParam().destination, GetParam().table), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, OutputName,
    ::testing::Values(OutputNameCase{"C:\\OUT\\", "C:\\DATA\\CUSTOMER.DBF", "C:\\OUT\\CUSTOMER.PRN"},
                      OutputNameCase{"D:\\", "C:\\DATA\\X.DBF", "D:\\X.PRN"},
                      OutputNameCase{"C:\\OUT.DIR\\", "C:\\DATA.OLD\\SALES.DBF", "C:\\OUT.DIR\\SALES.PRN"},
                      OutputNameCase{"\\", "X.DBF", "\\X.PRN"},
                      OutputNameCase{"C:\\" + std::string(54, 'D') + "\\", "C:\\LONGNAME.DBF",
                                     "C:\\" + std::string(54, 'D') + "\\LO"}));

class GermanCountry : public TablePicker {
 protected:
  GermanCountry() { setenv("COUNTRY", " 0 49", 1); }
  ~GermanCountry() override { unsetenv("COUNTRY"); }
};

TEST_F(GermanCountry, SharpSInTheMaskIsSpelledSs) {
  directory_.write("STRASSE/T.DBF", "");
  console_.type("\r");
  std::string chosen;
  console_.run([&] {
    chosen = quilldex::PickFile(picker_, error_,
                                "  d:\\stra\xe1"
                                "e\\*.dbf ");
  });
  EXPECT_EQ(chosen, "D:\\STRASSE\\T.DBF");
}

TEST(FileListMemory, EntryWithoutMemoryEndsTheProgramWithCode217) {
  TemporaryDirectory directory;
  directory.write("A.DBF", "");
  dos::PlatformSettings settings = SettingsIn(directory);
  settings.memory_bytes = 5;
  dos::HeadlessConsole console(settings);
  quilldex::PickerState picker;
  quilldex::FatalError error;
  dos::ProgramEnd end = console.run([&] { quilldex::PickFile(picker, error, "D:\\*.DBF"); });
  EXPECT_EQ(end.exit_code, 217);
  EXPECT_NE(console.screen_text().find("[PickFile]"), std::string::npos);
}

}  // namespace
