#include "quilldex/record_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::DbaseIIITable;
using quilldex_test::FieldSpec;
using quilldex_test::SettingsIn;
using quilldex_test::TemporaryDirectory;

const std::vector<FieldSpec> example_fields = {
    {"NAME", 'C', 10, 0}, {"AGE", 'N', 3, 0}, {"PAID", 'L', 1, 0}, {"BORN", 'D', 8, 0}, {"NOTES", 'M', 10, 0}};

// Exports the table T.DBF of drive D: into T.PRN.
class RecordExport : public ::testing::Test {
 protected:
  RecordExport() : console_(SettingsIn(directory_)) {}

  dos::ProgramEnd Export(const std::string& table_bytes) {
    directory_.write("T.DBF", table_bytes);
    return console_.run([this] {
      ASSERT_EQ(quilldex::CreateOutputFile(program_.Output, "D:\\T.PRN"), 0);
      program_.Table.Name = "D:\\T.DBF";
      quilldex::OpenDbf(program_.Table, program_.Error);
      result_code_ = quilldex::ExportTable(program_);
      close_result_ = quilldex::CloseOutputFile(program_.Output);
    });
  }

  std::string Output() const { return directory_.read("T.PRN"); }

  TemporaryDirectory directory_;
  dos::HeadlessConsole console_;
  quilldex::Quilldex program_;
  int result_code_ = -1;
  int close_result_ = -1;
};

TEST_F(RecordExport, LiveAndDeletedRecordsBecomeFixedWidthLines) {
  std::string baker = " BAKER      42T19610704" + std::string(10, ' ');
  std::string jones = "*JONES       7F        " + std::string(10, ' ');
  dos::ProgramEnd end = Export(DbaseIIITable(example_fields, {baker, jones}, 0x83));
  ASSERT_EQ(end.exit_code, 0);
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(close_result_, 0);
  std::string live =
      " BAKER     "
      " "
      " 42"
      " "
      "T"
      "    "
      "07/04/1961"
      " "
      " ";
  std::string deleted =
      "*JONES     "
      " "
      "  7"
      " "
      "F"
      "    "
      "  /  /    "
      " "
      " ";
  EXPECT_EQ(live.size(), 33u);
  EXPECT_EQ(Output(), live + "\r\n" + deleted + "\r\n");
}

TEST_F(RecordExport, WorkingIsShownOnTheSecondRowAndEachMemoFieldOnTheConsole) {
  std::vector<std::string> records(5, " " + std::string(20, ' '));
  Export(DbaseIIITable({{"NOTES", 'M', 10, 0}, {"MORE", 'M', 10, 0}}, records, 0x83));
  EXPECT_EQ(console_.row_text(1), std::string(80, ' '));
  EXPECT_EQ(console_.row_text(2).substr(0, 14), "Working . . . ");
  std::string memo_texts;
  for (int time = 0; time < 10; ++time) {
    memo_texts += "Memo field";
  }
  EXPECT_EQ(console_.row_text(3), memo_texts.substr(0, 80));
  EXPECT_EQ(console_.row_text(4).substr(0, 21), memo_texts.substr(80) + " ");
}

// However many records and whatever the window, the console ends as if
// every record's memo texts had been written whole, one after another:
// the cells, the cursor, and what scrolled out of the window.
TEST_F(RecordExport, MemoTextsLeaveTheScreenAsIfEveryOneWereWritten) {
  struct Case {
    dos::TextWindow window;
    int records;
    bool with_value;  // a character field and two memo fields, else one memo field
  };
  const Case cases[] = {
      {{1, 1, 80, 25}, 1, false},       {{1, 1, 80, 25}, 9, true},        {{1, 1, 80, 25}, 400, false},
      {{1, 1, 80, 25}, 30000, true},    {{30, 10, 50, 20}, 3, true},      {{30, 10, 50, 20}, 26, false},
      {{30, 10, 50, 20}, 30000, false}, {{5, 3, 5, 3}, 1, false},         {{5, 3, 5, 3}, 30000, true},
      {{70, 20, 76, 22}, 2, true},      {{70, 20, 76, 22}, 25000, false}, {{70, 20, 76, 22}, 60000, true},
      {{1, 1, 80, 25}, 120001, false}};
  for (const Case& test : cases) {
    const dos::TextWindow& window = test.window;
    SCOPED_TRACE(std::to_string(window.right - window.left + 1) + " x " +
                 std::to_string(window.bottom - window.top + 1) + ", " + std::to_string(test.records) + " records");
    std::vector<FieldSpec> fields = {{"NOTES", 'M', 10, 0}};
    std::string record = " " + std::string(10, ' ');
    std::string memo_texts = "Memo field";
    if (test.with_value) {
      fields = {{"A", 'C', 3, 0}, {"NOTES", 'M', 10, 0}, {"MORE", 'M', 10, 0}};
      record = " abc" + std::string(20, ' ');
      memo_texts = "Memo fieldMemo field";
    }
    program_ = quilldex::Quilldex{};
    directory_.write("T.DBF", DbaseIIITable(fields, std::vector<std::string>(test.records, record), 0x83));
    auto start = [&] {
      auto cells = dos::video_memory();
      for (std::size_t at = 0; at < cells.size(); ++at) {
        cells[at] = static_cast<std::uint8_t>(at % 2 ? 0x1e : 'a' + at / 2 % 26);
      }
      dos::set_window(window.left, window.top, window.right, window.bottom);
      dos::set_text_attribute(0x4f);
    };
    struct Console {
      std::vector<std::uint8_t> cells;
      int column, row;
      bool operator==(const Console&) const = default;
    };
    auto seen = [] {
      auto cells = dos::video_memory();
      return Console{{cells.begin(), cells.end()}, dos::cursor_column(), dos::cursor_row()};
    };
    Console exported;
    Console written_whole;
    console_.run([&] {
      start();
      ASSERT_EQ(quilldex::CreateOutputFile(program_.Output, "D:\\T.PRN"), 0);
      program_.Table.Name = "D:\\T.DBF";
      quilldex::OpenDbf(program_.Table, program_.Error);
      ASSERT_EQ(quilldex::ExportTable(program_), 0);
      exported = seen();
      quilldex::CloseOutputFile(program_.Output);
      start();
      dos::clear_window();
      dos::console_write("\r\nWorking . . .\r\n");
      std::string whole;
      for (int shown = 0; shown < test.records; ++shown) {
        whole += memo_texts;
      }
      dos::console_write(whole);
      written_whole = seen();
    });
    EXPECT_TRUE(exported == written_whole);
  }
}

TEST_F(RecordExport, MemoFieldGivesOnlyItsSeparator) {
  Export(DbaseIIITable({{"NOTES", 'M', 10, 0}}, {" 0000000001", "*0000000002"}, 0x83));
  EXPECT_EQ(Output(),
            "  \r\n*"
            " \r\n");
}

TEST_F(RecordExport, SeparatorMakesTheColumnAsWideAsTheNamePlusOne) {
  Export(DbaseIIITable({{"QUANTITY", 'N', 3, 0}, {"CODE", 'C', 4, 0}, {"X", 'C', 2, 0}}, {"   5ABCDxy"}));
  EXPECT_EQ(Output(), "   5" + std::string(6, ' ') +
                          "ABCD"
                          " "
                          "xy"
                          " "
                          "\r\n");
}

TEST_F(RecordExport, FieldBytesOfAnyValueAreCopiedUnchanged) {
  std::string bytes = std::string("\x00\x01\x0d\x0a\x1a\xff\x80 ", 8);
  Export(DbaseIIITable({{"RAW", 'C', 8, 0}}, {" " + bytes}));
  EXPECT_EQ(Output(), " " + bytes + " \r\n");
}

TEST_F(RecordExport, NarrowDateReadsAsBlankWhereItHasNoBytes) {
  Export(DbaseIIITable({{"D", 'D', 6, 0}}, {" 196107"}));
  EXPECT_EQ(Output(), " 07/  /1961 \r\n");
}

// A date of any width takes its first eight bytes, blank where it has none.
TEST_F(RecordExport, DatesOfEveryWidthTakeTheirFirstEightBytes) {
  std::vector<FieldSpec> fields;
  std::string record = " ";
  std::string line = " ";
  const std::string stored = "19610704XY";
  for (int width = 1; width <= static_cast<int>(stored.size()); ++width) {
    fields.push_back({"D" + std::to_string(width), 'D', width, 0});
    record += stored.substr(0, width);
    std::string date = (stored.substr(0, width) + std::string(8, ' ')).substr(0, 8);
    int name_length = static_cast<int>(fields.back().name.size());
    std::string separator(width > name_length ? 1 : name_length - width + 1, ' ');
    line += date.substr(4, 2) + "/" + date.substr(6, 2) + "/" + date.substr(0, 4) + separator;
  }
  Export(DbaseIIITable(fields, {record}));
  EXPECT_EQ(Output(), line + "\r\n");
}

// Values are copied in pieces chosen by their length: a field of every
// length that changes the pieces comes out whole, next to its neighbours.
TEST_F(RecordExport, ValuesOfEveryLengthAreCopiedWhole) {
  std::vector<FieldSpec> fields;
  std::string record = "*";
  std::string line = "*";
  char next_byte = 'a';
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 255}) {
    fields.push_back({"W" + std::to_string(width), 'N', width, 0});
    std::string value;
    for (int index = 0; index < width; ++index) {
      value.push_back(next_byte);
      next_byte = next_byte == 'z' ? 'a' : static_cast<char>(next_byte + 1);
    }
    record += value;
    int name_length = static_cast<int>(fields.back().name.size());
    line += value + std::string(width > name_length ? 1 : name_length - width + 1, ' ');
  }
  Export(DbaseIIITable(fields, {record, record}));
  EXPECT_EQ(Output(), line + "\r\n" + line + "\r\n");
}

TEST_F(RecordExport, WideFieldsAndLongLinesAreWrittenWhole) {
  std::vector<FieldSpec> fields;
  std::string record = " ";
  std::string line = " ";
  for (int index = 0; index < 100; ++index) {
    fields.push_back({"WIDE" + std::to_string(index), 'C', 255, 0});
    std::string value(255, static_cast<char>('A' + index % 26));
    record += value;
    line += value + " ";
  }
  Export(DbaseIIITable(fields, {record, record}));
  EXPECT_EQ(Output(), line + "\r\n" + line + "\r\n");
}

TEST_F(RecordExport, RecordCountAbove65535IsCountedIn32Bits) {
  std::vector<std::string> records(70000, " 7");
  Export(DbaseIIITable({{"N", 'N', 1, 0}}, records));
  std::string output = Output();
  EXPECT_EQ(output.size(), 70000u * 5);
  EXPECT_EQ(output.substr(output.size() - 5), " 7 \r\n");
}

TEST_F(RecordExport, FullDiskStopsTheExportWithCode101) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this host";
  }
  std::filesystem::create_symlink("/dev/full", directory_.host_path("T.PRN"));
  // Enough records for several of the file layer's write blocks: the
  // failure of one is noticed when the next is handed over.
  std::vector<std::string> records(100000, " " + std::string(20, 'x'));
  dos::ProgramEnd end = Export(DbaseIIITable({{"TEXT", 'C', 20, 0}}, records));
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(result_code_, 101);
  EXPECT_LT(program_.Table.CurrentRecord, 100000);  // no further record was fetched
}

// A table cut short stops at the first record it does not hold whole, with
// code 213, however many records are read at once; the lines before it are
// in the file, in order.
TEST_F(RecordExport, CutTableStopsAtTheFirstRecordNotWholeWithTheLinesBeforeIt) {
  struct Cut {
    int records_kept;
    int bytes_of_next;
  };
  constexpr int record_count = 50000;
  constexpr int record_length = 20;
  const std::size_t header_length = 32 + 32 + 1;
  std::vector<std::string> records;
  std::string lines;
  for (int number = 1; number <= record_count; ++number) {
    std::string value = std::to_string(1000000000 + number) + std::string(9, number % 2 ? 'a' : 'b');
    records.push_back((number % 7 ? " " : "*") + value);
    lines += records.back() + " \r\n";
  }
  const std::string table = DbaseIIITable({{"TEXT", 'C', record_length - 1, 0}}, records);
  for (Cut cut : {Cut{0, 0}, Cut{0, 5}, Cut{20000, 0}, Cut{37122, 7}, Cut{record_count - 1, record_length - 1}}) {
    SCOPED_TRACE(std::to_string(cut.records_kept) + " records and " + std::to_string(cut.bytes_of_next) + " bytes");
    program_ = quilldex::Quilldex{};
    dos::ProgramEnd end = Export(table.substr(0, header_length + cut.records_kept * record_length + cut.bytes_of_next));
    EXPECT_EQ(end.exit_code, 213);
    EXPECT_NE(
        console_.screen_text().find("Error # 213 (End of file found unexpectedly)\nFile:  D:\\T.DBF  [GetDbfRecord]"),
        std::string::npos);
    EXPECT_EQ(program_.Table.CurrentRecord, cut.records_kept + 1);
    EXPECT_TRUE(Output() == lines.substr(0, static_cast<std::size_t>(cut.records_kept) * (record_length + 3)));
  }
}

TEST(WriteFieldValue, WritesTheValueAndItsSeparator) {
  TemporaryDirectory directory;
  dos::HeadlessConsole console(SettingsIn(directory));
  quilldex::OutputFile output;
  quilldex::DbfField date;
  date.NameCharacters = {'B', 'O', 'R', 'N'};
  date.NameLength = 4;
  date.FieldType = 'D';
  date.Width = 8;
  const std::uint8_t stored[] = {'2', '0', '2', '4', '1', '2', '3', '1'};
  console.run([&] {
    ASSERT_EQ(quilldex::CreateOutputFile(output, "D:\\F.PRN"), 0);
    EXPECT_EQ(quilldex::WriteFieldValue(output, date, stored), 0);
    EXPECT_EQ(quilldex::CloseOutputFile(output), 0);
  });
  EXPECT_EQ(directory.read("F.PRN"), "12/31/2024 ");
}

}  // namespace
