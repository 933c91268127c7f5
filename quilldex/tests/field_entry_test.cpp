#include "quilldex/field_entry.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "quilldex/boxed_windows.h"
#include "quilldex/tests/test_support.h"

namespace {

std::string Padded(const std::string& text, std::size_t length) {
  std::string padded = text;
  padded.resize(length, ' ');
  return padded;
}

// A form of the two 60-column fields of the path entry: a one-blank prompt
// in column 12 of rows 10 and 16.
class FieldEntryForm : public ::testing::Test {
 protected:
  void Register() {
    quilldex::SayGet(form, error, 12, 10, " ", first, quilldex::character_field_kind, 60, 0);
    quilldex::SayGet(form, error, 12, 16, " ", second, quilldex::character_field_kind, 60, 0);
  }

  dos::ProgramEnd Read() {
    return console.run([this] {
      Register();
      quilldex::ReadGets(form);
    });
  }

  // Reads the form and expects it to finish with the exit code.
  void ReadExpecting(std::uint8_t exit_code) {
    dos::ProgramEnd end = Read();
    ASSERT_FALSE(end.input_ended) << "the form did not finish";
    EXPECT_EQ(form.ReadExitCode, exit_code);
  }

  dos::HeadlessConsole console;
  quilldex::FormState form;
  quilldex::FatalError error;
  std::string first;
  std::string second;
};

TEST_F(FieldEntryForm, RegistrationShowsPromptAndValueAndLeavesTheCursorAfterTheField) {
  first = "C:\\DATA\\";
  console.run([this] { quilldex::SayGet(form, error, 12, 10, " ", first, quilldex::character_field_kind, 60, 0); });
  EXPECT_EQ(console.row_text(10), std::string(12, ' ') + Padded("C:\\DATA\\", 60) + std::string(8, ' '));
  EXPECT_EQ(console.attribute_at(13, 10), quilldex::SayAttribute);
  EXPECT_EQ(dos::cursor_column(), 74);
  EXPECT_EQ(dos::cursor_row(), 10);
  ASSERT_EQ(form.GetList.size(), 1u);
  EXPECT_EQ(form.GetList[0].dataColumn, 13);
  EXPECT_EQ(form.GetList[0].endColumn, 72);
}

TEST_F(FieldEntryForm, ValuesShowInGetAttributeWhileEditingAndInSayAttributeAfter) {
  console.type("A");
  console.type("\r\r");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(console.attribute_at(13, 10), quilldex::SayAttribute);
  EXPECT_EQ(console.attribute_at(72, 16), quilldex::SayAttribute);
  EXPECT_EQ(dos::text_attribute(), quilldex::SayAttribute);
  EXPECT_EQ(first, Padded("A", 60));
  EXPECT_TRUE(form.GetList.empty());
}

TEST_F(FieldEntryForm, LongerVariableIsCutAndEveryValueComesBackFieldLong) {
  first = std::string(70, 'x');
  console.type("\r\r");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, std::string(60, 'x'));
  EXPECT_EQ(second, std::string(60, ' '));
}

TEST_F(FieldEntryForm, EnterMovesToTheSecondFieldAndFinishesAfterIt) {
  console.type("A\rB\r");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("A", 60));
  EXPECT_EQ(second, Padded("B", 60));
}

TEST_F(FieldEntryForm, TypingTheLastColumnOfTheSecondFieldFinishesTheForm) {
  console.type("\r" + std::string(60, 'z'));
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(second, std::string(60, 'z'));
}

struct ExitCase {
  const char* name;
  std::vector<int> scan_codes;  // keys without a character, then
  std::string keys;             // keys with one
  std::uint8_t exit_code;
};

void PrintTo(const ExitCase& exit_case, std::ostream* stream) { *stream << exit_case.name; }

class FieldEntryExits : public FieldEntryForm, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FieldEntryExits, LeavesTheFormWithItsExitCode) {
  const ExitCase& exit_case = GetParam();
  for (int scan_code : exit_case.scan_codes) {
    console.press(scan_code);
  }
  console.type(exit_case.keys);
  quilldex::EnableEscape(form);
  ReadExpecting(exit_case.exit_code);
}

const ExitCase exit_cases[] = {
    {"UpInTheFirstField", {dos::scan_code::up}, "", quilldex::left_backwards},
    {"CtrlEInTheFirstField", {}, "\x05", quilldex::left_backwards},
    {"LeftFromTheFirstColumn", {dos::scan_code::left}, "", quilldex::left_backwards},
    {"PageDown", {dos::scan_code::page_down}, "", quilldex::left_by_page_down},
    {"CtrlEnd", {dos::scan_code::ctrl_end}, "", quilldex::left_forwards},
    {"CtrlW", {}, "\x17", quilldex::left_forwards},
    {"CtrlQ", {}, "\x11", quilldex::left_by_ctrl_q},
    {"Escape", {}, "\x1b", quilldex::left_by_escape},
    {"DownDown", {dos::scan_code::down, dos::scan_code::down}, "", quilldex::left_forwards},
    {"CtrlXCtrlJ", {}, "\x18\x0a", quilldex::left_forwards},
    {"CharacterCode241ActsAsPageDown", {}, "\xf1", quilldex::left_by_page_down},
};

INSTANTIATE_TEST_SUITE_P(Keys, FieldEntryExits, ::testing::ValuesIn(exit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldEntryForm, EscapeDoesNothingUntilEnabledAndThenStoresTheField) {
  console.type(
      "a\x1b"
      "b\r\r");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("ab", 60));

  quilldex::EnableEscape(form);
  console.type("c\x1b");
  ReadExpecting(quilldex::left_by_escape);
  EXPECT_EQ(first, Padded("cb", 60));
}

TEST_F(FieldEntryForm, UpInTheSecondFieldReturnsToTheFirstColumnOfTheFirst) {
  first = "ABC";
  console.type("\r");
  console.press(dos::scan_code::up);
  console.type("x\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("xBC", 60));
}

TEST_F(FieldEntryForm, LeftFromTheSecondFieldGoesBackToTheFirst) {
  console.type("\r");
  console.press(dos::scan_code::left);
  console.type("x\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("x", 60));
}

TEST_F(FieldEntryForm, RightPastTheLastColumnMovesOn) {
  for (int step = 0; step < 60; ++step) {
    console.press(dos::scan_code::right);
  }
  console.type("y\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(second, Padded("y", 60));
}

TEST_F(FieldEntryForm, PageUpGoesToTheFirstFieldAndCtrlCToTheLast) {
  console.type("\r");
  console.press(dos::scan_code::page_up);
  console.type("f\x03l\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("f", 60));
  EXPECT_EQ(second, Padded("l", 60));
}

TEST_F(FieldEntryForm, FunctionKeysAndTabDoNothing) {
  console.press(dos::scan_code::f1);
  console.type("\tH\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("H", 60));
}

// A single field of ten columns, edited by `keys` after the scan codes,
// then finished with Ctrl-W; yields the stored value.
struct EditCase {
  const char* name;
  std::string start;
  std::vector<int> scan_codes;
  std::string keys;
  std::string stored;
};

void PrintTo(const EditCase& edit_case, std::ostream* stream) { *stream << edit_case.name; }

class FieldEntryEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEntryEditing, EditsTheField) {
  const EditCase& edit_case = GetParam();
  dos::HeadlessConsole console;
  quilldex::FormState form;
  quilldex::FatalError error;
  std::string value = edit_case.start;
  for (int scan_code : edit_case.scan_codes) {
    console.press(scan_code);
  }
  console.type(edit_case.keys + "\x17");
  dos::ProgramEnd end = console.run([&] {
    quilldex::SayGet(form, error, 1, 1, "", value, quilldex::character_field_kind, 10, 0);
    quilldex::ReadGets(form);
  });
  ASSERT_FALSE(end.input_ended);
  EXPECT_EQ(value, edit_case.stored);
  EXPECT_EQ(console.row_bytes(1).substr(0, 10), edit_case.stored);
}

const EditCase edit_cases[] = {
    {"TypingOverwrites", "abcdef", {}, "XY", "XYcdef    "},
    {"InsertPushesTheLastCharacterOut", "0123456789", {dos::scan_code::insert}, "ab", "ab01234567"},
    {"CtrlVTogglesInsertToo", "abc", {}, "\x16X", "Xabc      "},
    {"DeleteClosesTheGap", "abcdef", {dos::scan_code::right, dos::scan_code::del}, "", "acdef     "},
    {"DeleteInTheLastColumnOnlyBlanksIt", "0123456789", {dos::scan_code::end, dos::scan_code::del}, "", "012345678 "},
    {"BackspaceInTheFirstColumnDoesNothing", "abc", {}, "\b", "abc       "},
    {"BackspaceDeletesLeftOfTheCursor", "abc", {dos::scan_code::end}, "\b", "ab        "},
    {"HomeReturnsToTheFirstColumn", "abc", {dos::scan_code::right, dos::scan_code::home}, "X", "Xbc       "},
    {"EndStopsAfterTheLastCharacter", "abc", {dos::scan_code::end}, "X", "abcX      "},
    {"EndInAFullFieldStandsOnTheLastColumn", "0123456789", {dos::scan_code::end}, "X", "012345678X"},
    {"CtrlYBlanksToTheEnd", "abcdef", {dos::scan_code::right, dos::scan_code::right}, "\x19", "ab        "},
    {"CtrlTDeletesTheWordUnderTheCursor", "ab cd ef", {dos::scan_code::right}, "\x14", "a cd ef   "},
    {"CtrlTOnBlanks", "ab   cd", {dos::scan_code::right, dos::scan_code::right}, "\x14", "abcd      "},
    {"CtrlTStopsAtPunctuation", "abc.def", {}, "\x14", ".def      "},
    {"CtrlURestoresTheValueOfThisVisit", "abc", {}, "XY\x15Z", "Zbc       "},
    {"CtrlFGoesToTheNextWord", "ab cd ef", {}, "\x06X", "ab Xd ef  "},
    {"CtrlFFromTheLastWordGoesToItsEnd",
     "ab cd",
     {dos::scan_code::right, dos::scan_code::right, dos::scan_code::right},
     "\x06X",
     "ab cX     "},
    {"CtrlAAfterTheLastWordGoesToTheWordBeforeIt", "ab cd ef", {dos::scan_code::end}, "\x01X", "ab Xd ef  "},
    {"CtrlAFromTheStartOfAWordGoesToThePreviousOne", "ab cd ef", {dos::scan_code::end}, "\x01\x01X", "Xb cd ef  "},
    {"CtrlAFromInsideAWordGoesToThePreviousWord",
     "abc def",
     {dos::scan_code::right, dos::scan_code::right, dos::scan_code::right, dos::scan_code::right,
      dos::scan_code::right},
     "\x01X",
     "Xbc def   "},
    {"ControlCharactersWithoutActionAreTyped",
     "abc",
     {},
     "\x0c\x1f",
     "\x0c\x1f"
     "c       "},
    {"CtrlBAndCtrlZDoNothing",
     "abc",
     {dos::scan_code::ctrl_left, dos::scan_code::ctrl_right},
     "\x02\x1aX",
     "Xbc       "},
};

INSTANTIATE_TEST_SUITE_P(Keys, FieldEntryEditing, ::testing::ValuesIn(edit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldEntryForm, InsertModeAndItsCursorShapeLastIntoTheNextForm) {
  console.press(dos::scan_code::insert);
  console.type("\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_FALSE(form.OverwriteMode);
  EXPECT_EQ(dos::cursor_shape(), 0x0607);  // the shape from before the form

  first = "bcd";
  console.type("a\x17");
  ReadExpecting(quilldex::left_forwards);
  EXPECT_EQ(first, Padded("abcd", 60));
}

// The display is told the mode's cursor shape while the form is read, and
// the shape from before once it is done.
struct CursorShapeCase {
  const char* name;
  int insert_presses;
  bool form_finished;
  std::uint16_t shown_shape;
};

void PrintTo(const CursorShapeCase& shape, std::ostream* stream) { *stream << shape.name; }

class FieldEntryCursor : public FieldEntryForm, public ::testing::WithParamInterface<CursorShapeCase> {};

TEST_P(FieldEntryCursor, ShowsTheModeOnTheDisplay) {
  dos::set_cursor_shape(0x0E0F);
  for (int press = 0; press < GetParam().insert_presses; ++press) {
    console.press(dos::scan_code::insert);
  }
  if (GetParam().form_finished) {
    console.type("\x17");
  }
  Read();
  EXPECT_EQ(console.shown_cursor_shape(), GetParam().shown_shape);
}

INSTANTIATE_TEST_SUITE_P(Modes, FieldEntryCursor,
                         ::testing::Values(CursorShapeCase{"Overwrite", 0, false, quilldex::overwrite_cursor_shape},
                                           CursorShapeCase{"Insert", 1, false, quilldex::insert_cursor_shape},
                                           CursorShapeCase{"OverwriteAgain", 2, false,
                                                           quilldex::overwrite_cursor_shape},
                                           CursorShapeCase{"AfterTheForm", 1, true, 0x0E0F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldEntryForm, TheHundredAndTwentyNinthFieldIsRefused) {
  std::vector<std::string> values(129);
  console.run([&] {
    for (int index = 0; index < 129; ++index) {
      quilldex::SayGet(form, error, 1, 1 + index % 20, "", values[static_cast<std::size_t>(index)],
                       quilldex::character_field_kind, 5, 0);
    }
  });
  EXPECT_EQ(form.GetList.size(), 128u);
  EXPECT_EQ(console.row_text(9).substr(0, 13), "Too many GETs");
}

TEST(FieldEntryMemory, FieldWithoutMemoryEndsTheProgramWithCode217) {
  dos::PlatformSettings settings;
  settings.memory_bytes = 0;
  dos::HeadlessConsole console(settings);
  quilldex::FormState form;
  quilldex::FatalError error;
  std::string value;
  dos::ProgramEnd end = console.run([&] {
    dos::move_cursor(1, 1);
    quilldex::SayGet(form, error, 12, 10, " ", value, quilldex::character_field_kind, 60, 0);
  });
  EXPECT_EQ(end.exit_code, 217);
  EXPECT_EQ(console.row_text(11).substr(0, 15), "Program halted.");
  EXPECT_EQ(console.row_text(12).substr(0, 33), "Error # 217 (Insufficient memory)");
  EXPECT_EQ(console.row_text(13).substr(0, 8), "[SayGet]");
}

TEST(FieldEntryEmptyForm, ReadGetsWithoutFieldsReturnsAtOnce) {
  dos::HeadlessConsole console;
  quilldex::FormState form;
  form.ReadExitCode = 9;
  dos::ProgramEnd end = console.run([&] { quilldex::ReadGets(form); });
  EXPECT_FALSE(end.input_ended);
  EXPECT_EQ(form.ReadExitCode, 0);
}

}  // namespace
