#include "quilldex/dbf_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/console.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::DbaseIIITable;
using quilldex_test::DbaseIITable;
using quilldex_test::FieldSpec;
using quilldex_test::SettingsIn;
using quilldex_test::TemporaryDirectory;

const std::vector<FieldSpec> person_fields = {{"NAME", 'C', 10, 0}, {"PRICE", 'N', 5, 2}, {"BORN", 'D', 8, 0}};

std::string PersonRecord(char flag, const std::string& name) {
  std::string record(1, flag);
  record += name + std::string(10 - name.size(), ' ');
  return record + "12.50" + "19610704";
}

std::vector<FieldSpec> ManyFields(int count) {
  std::vector<FieldSpec> fields;
  for (int index = 0; index < count; ++index) {
    fields.push_back({std::string("F").append(std::to_string(index)), 'C', 1, 0});
  }
  return fields;
}

std::string WithByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Opens the table file T.DBF of drive D:, the current directory.
class DbfTableFile : public ::testing::Test {
 protected:
  DbfTableFile() : console_(SettingsIn(directory_)) {}

  dos::ProgramEnd Open(const std::string& bytes, const std::string& name = "D:\\T.DBF") {
    directory_.write("T.DBF", bytes);
    table_.Name = name;
    return console_.run([this] { quilldex::OpenDbf(table_, error_); });
  }

  dos::ProgramEnd Fetch(std::int32_t number) {
    return console_.run([this, number] { quilldex::GetDbfRecord(table_, number, error_); });
  }

  std::string RecordText() const {
    auto bytes = quilldex::RecordBytes(table_);
    return std::string(bytes.begin(), bytes.end());
  }

  // The fatal report from the top of the screen: its error line and detail.
  std::string ErrorLine() const {
    return console_.row_text(3).substr(0, console_.row_text(3).find_last_not_of(' ') + 1);
  }
  std::string DetailLine() const {
    return console_.row_text(4).substr(0, console_.row_text(4).find_last_not_of(' ') + 1);
  }

  TemporaryDirectory directory_;
  dos::HeadlessConsole console_;
  quilldex::FatalError error_;
  quilldex::DbfTable table_;
};

TEST_F(DbfTableFile, DbaseIIITableOpensWithItsHeaderAndFields) {
  dos::ProgramEnd end = Open(DbaseIIITable(person_fields, {PersonRecord(' ', "BAKER")}));
  ASSERT_EQ(end.exit_code, 0);
  EXPECT_EQ(table_.Status, 1);
  EXPECT_EQ(table_.HasMemo, 0);
  EXPECT_EQ(table_.HeaderLength, 32 + 3 * 32 + 1);
  EXPECT_EQ(table_.RecordLength, 24);
  EXPECT_EQ(table_.RecordCount, 1);
  EXPECT_EQ(table_.CurrentRecord, 1);
  EXPECT_EQ(table_.LastUpdate, "06/15/94");
  EXPECT_EQ(table_.Header[0], 3);
  ASSERT_EQ(table_.FieldCount, 3);
  auto fields = quilldex::FieldList(table_);
  EXPECT_EQ(fields[0].Name(), "NAME");
  EXPECT_EQ(fields[1].FieldType, 'N');
  EXPECT_EQ(fields[1].Width, 5);
  EXPECT_EQ(fields[1].Decimals, 2);
  EXPECT_EQ(fields[0].Offset, 1);
  EXPECT_EQ(fields[1].Offset, 11);
  EXPECT_EQ(fields[2].Offset, 16);
}

TEST_F(DbfTableFile, VersionByte83HasMemo) {
  Open(DbaseIIITable({{"NOTES", 'M', 10, 0}}, {}, 0x83));
  EXPECT_EQ(table_.HasMemo, 1);
}

TEST_F(DbfTableFile, DbaseIITableOpensWithItsOwnLayout) {
  std::vector<std::string> records(3, PersonRecord('*', "OLD"));
  dos::ProgramEnd end = Open(DbaseIITable(person_fields, records));
  ASSERT_EQ(end.exit_code, 0);
  EXPECT_EQ(table_.HeaderLength, 521);
  EXPECT_EQ(table_.RecordLength, 24);
  EXPECT_EQ(table_.RecordCount, 3);
  EXPECT_EQ(table_.LastUpdate, "06/15/84");
  auto fields = quilldex::FieldList(table_);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1].Name(), "PRICE");
  EXPECT_EQ(fields[1].Width, 5);
  EXPECT_EQ(fields[1].Decimals, 2);
  EXPECT_EQ(fields[2].Offset, 16);
  Fetch(3);
  EXPECT_EQ(RecordText(), PersonRecord('*', "OLD"));
}

TEST_F(DbfTableFile, DbaseIICountOf32768OrMoreIsNotNegative) {
  std::string bytes = DbaseIITable(person_fields, {});
  bytes[1] = static_cast<char>(0x40);
  bytes[2] = static_cast<char>(0x9C);  // 40000
  Open(bytes);
  EXPECT_EQ(table_.RecordCount, 40000);
}

TEST_F(DbfTableFile, YearOfAHundredOrMoreKeepsItsFirstTwoDigits) {
  Open(WithByte(DbaseIIITable(person_fields, {}), 1, 124));
  EXPECT_EQ(table_.LastUpdate, "06/15/12");
}

TEST_F(DbfTableFile, NameEndsAtItsFirstZeroByteAndHoldsAtMostTenCharacters) {
  std::string bytes = DbaseIIITable({{"NAME", 'C', 4, 0}, {"ABCDEFGHIJK", 'C', 4, 0}}, {});
  bytes[32 + 5] = 'X';  // after the zero that ends NAME
  Open(bytes);
  auto fields = quilldex::FieldList(table_);
  EXPECT_EQ(fields[0].Name(), "NAME");
  EXPECT_EQ(fields[1].Name(), "ABCDEFGHIJ");
}

TEST_F(DbfTableFile, TableWithoutRecordsStandsAtBothEnds) {
  Open(DbaseIIITable(person_fields, {}));
  EXPECT_EQ(table_.CurrentRecord, 0);
  EXPECT_EQ(table_.AtEnd, 1);
  EXPECT_EQ(table_.AtStart, 1);
}

TEST_F(DbfTableFile, HundredAndTwentyEightFieldsOpen) {
  dos::ProgramEnd end = Open(DbaseIIITable(ManyFields(128), {}));
  ASSERT_EQ(end.exit_code, 0);
  EXPECT_EQ(table_.HeaderLength, 4129);
  EXPECT_EQ(table_.FieldCount, 128);
  EXPECT_EQ(quilldex::FieldList(table_)[127].Offset, 128);
}

TEST_F(DbfTableFile, NameWithoutDotIsOpenedAsDbf) {
  dos::ProgramEnd end = Open(DbaseIIITable(person_fields, {}), "D:\\T");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(table_.Name, "D:\\T.DBF");
}

TEST_F(DbfTableFile, NameWithADotAnywhereIsOpenedUnchanged) {
  std::filesystem::create_directories(directory_.host_path("DATA.OLD"));
  dos::ProgramEnd end = Open(DbaseIIITable(person_fields, {}), "D:\\DATA.OLD\\SALES");
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_EQ(ErrorLine(), "Error #   2 (File not found)");
  EXPECT_EQ(DetailLine(), "Failure to open D:\\DATA.OLD\\SALES [OpenDbf]");
}

// The table is only read, so a table the user may not change converts.
TEST_F(DbfTableFile, ReadOnlyTableOpensForReading) {
  directory_.write("T.DBF", DbaseIIITable(person_fields, {PersonRecord(' ', "BAKER")}));
  std::filesystem::permissions(directory_.host_path("T.DBF"), std::filesystem::perms::owner_read);
  table_.Name = "D:\\T.DBF";
  dos::ProgramEnd end = console_.run([this] { quilldex::OpenDbf(table_, error_); });
  ASSERT_EQ(end.exit_code, 0);
  ASSERT_EQ(Fetch(1).exit_code, 0);
  EXPECT_EQ(RecordText(), PersonRecord(' ', "BAKER"));
}

struct RejectedCase {
  const char* name;
  std::string bytes;
  int code;
  std::string detail;
};

void PrintTo(const RejectedCase& rejected, std::ostream* stream) { *stream << rejected.name; }

class RejectedTable : public DbfTableFile, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedTable, EndsTheProgramWithItsCodeAndDetail) {
  dos::ProgramEnd end = Open(GetParam().bytes);
  EXPECT_EQ(end.exit_code, GetParam().code);
  EXPECT_EQ(console_.row_text(2).substr(0, 15), "Program halted.");
  EXPECT_EQ(DetailLine(), GetParam().detail);
}

const std::string not_a_table = "D:\\T.DBF is not a dBASE database.";
const std::string valid = DbaseIIITable(person_fields, {PersonRecord(' ', "A")});

// A header whose descriptor list runs to the header's end without the mark.
std::string WithoutEndMark() {
  std::string bytes = DbaseIIITable({{"A", 'C', 4, 0}}, {});
  bytes[64] = 'Z';  // where the mark was
  bytes[8] = 64;    // the header ends after the one descriptor
  return bytes;
}

const RejectedCase rejected_cases[] = {
    {"Version30", WithByte(valid, 0, 0x30), 210, not_a_table},
    {"Version8B", WithByte(valid, 0, static_cast<char>(0x8B)), 210, not_a_table},
    {"VersionF5", WithByte(valid, 0, static_cast<char>(0xF5)), 210, not_a_table},
    {"EmptyFile", "", 210, not_a_table},
    {"FiveBytes", valid.substr(0, 5), 210, not_a_table},
    {"HeaderCutShort", valid.substr(0, 100), 210, not_a_table},
    {"ShortDbaseIIHeader", DbaseIITable(person_fields, {}).substr(0, 300), 210, not_a_table},
    {"NoEndMark", WithoutEndMark(), 210, not_a_table},
    {"FieldsWiderThanTheRecord", WithByte(valid, 10, 20), 210, not_a_table},
    {"HeaderLengthBelowTheDescriptors", WithByte(WithByte(valid, 8, 20), 9, 0), 210, not_a_table},
    {"TypeB", DbaseIIITable({{"NAME", 'C', 5, 0}, {"PRICE", 'B', 8, 2}}, {}), 211,
     "Field: PRICE [B] in D:\\T.DBF is not a valid field type."},
};

INSTANTIATE_TEST_SUITE_P(Headers, RejectedTable, ::testing::ValuesIn(rejected_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused file gets the report on the screen and, once the program has
// ended, a line that says what the file is and what quilldex converts.
struct RefusalCase {
  const char* name;
  std::string bytes;
  int code;
  std::string notice;
};

void PrintTo(const RefusalCase& refusal, std::ostream* stream) { *stream << refusal.name; }

class RefusedFile : public DbfTableFile, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedFile, IsNamedAfterTheProgramEnds) {
  dos::ProgramEnd end = Open(GetParam().bytes);
  EXPECT_EQ(end.exit_code, GetParam().code);
  EXPECT_EQ(console_.row_text(2).substr(0, 15), "Program halted.");
  EXPECT_EQ(end.notice, GetParam().notice);
}

const std::string tables_converted = "; quilldex converts dBASE III and dBASE II tables";

const RefusalCase refusal_cases[] = {
    {"VisualFoxPro", WithByte(valid, 0, 0x30), 210,
     "D:\\T.DBF: a Visual FoxPro table (version byte 0x30)" + tables_converted},
    {"FoxProWithMemo", WithByte(valid, 0, static_cast<char>(0xF5)), 210,
     "D:\\T.DBF: a FoxPro table with memo fields (version byte 0xF5)" + tables_converted},
    {"Dbase7", WithByte(valid, 0, 0x04), 210, "D:\\T.DBF: a dBASE 7 table (version byte 0x04)" + tables_converted},
    {"DbaseIVWithMemo", WithByte(valid, 0, static_cast<char>(0x8B)), 210,
     "D:\\T.DBF: a dBASE IV table with memo fields (version byte 0x8B)" + tables_converted},
    {"UnknownVersion", WithByte(valid, 0, 'A'), 210,
     "D:\\T.DBF: not a dBASE table (version byte 0x41)" + tables_converted},
    {"EmptyFile", "", 210, "D:\\T.DBF: an empty file" + tables_converted},
    {"HeaderCutShort", valid.substr(0, 100), 210,
     "D:\\T.DBF: a dBASE III table whose header (129 bytes) is longer than the file (100 bytes)" + tables_converted},
    {"NoEndMark", WithoutEndMark(), 210,
     "D:\\T.DBF: a dBASE III table whose field list has no end within its header" + tables_converted},
    {"FieldsWiderThanTheRecord", WithByte(valid, 10, 20), 210,
     "D:\\T.DBF: a dBASE III table whose fields (24 bytes with the deletion flag) are longer than its records (20 "
     "bytes)" +
         tables_converted},
    {"FieldOfTypeB", DbaseIIITable({{"NAME", 'C', 5, 0}, {"PRICE", 'B', 8, 0}}, {}), 211,
     "D:\\T.DBF: a dBASE III table with the field PRICE of type B; quilldex converts fields of type C, D, F, L, M "
     "and N"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedFile, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbfTableFile, OtherFailuresNameNoKind) {
  dos::ProgramEnd end = Open(valid, "D:\\MISSING.DBF");
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_EQ(end.notice, "");
}

// F (float) fields store right-aligned digits as N fields do.
TEST_F(DbfTableFile, FloatFieldOpensAsAField) {
  ASSERT_EQ(Open(DbaseIIITable({{"NAME", 'C', 5, 0}, {"AREA", 'F', 12, 4}}, {" ABCDE    12.3456"})).exit_code, 0);
  ASSERT_EQ(table_.FieldCount, 2);
  EXPECT_EQ(quilldex::FieldList(table_)[1].FieldType, 'F');
  EXPECT_EQ(quilldex::FieldList(table_)[1].Width, 12);
  EXPECT_EQ(quilldex::FieldList(table_)[1].Offset, 6);
}

// Past 128 fields the header is read on as far as its length says, while
// memory has room for it.
struct ManyFieldsCase {
  int field_count;
  std::size_t memory_bytes;
  int exit_code;
};

class ManyFieldsTable : public ::testing::TestWithParam<ManyFieldsCase> {};

TEST_P(ManyFieldsTable, OpensWhenMemoryHoldsItsHeader) {
  TemporaryDirectory directory;
  directory.write("T.DBF", DbaseIIITable(ManyFields(GetParam().field_count), {}));
  dos::PlatformSettings settings = SettingsIn(directory);
  settings.memory_bytes = GetParam().memory_bytes;
  dos::HeadlessConsole console(settings);
  quilldex::DbfTable table;
  quilldex::FatalError error;
  table.Name = "D:\\T.DBF";
  dos::ProgramEnd end = console.run([&] { quilldex::OpenDbf(table, error); });
  ASSERT_EQ(end.exit_code, GetParam().exit_code);
  if (end.exit_code != 0) {
    EXPECT_NE(console.screen_text().find("Not enough memory to open D:\\T.DBF\n"), std::string::npos);
    return;
  }
  EXPECT_EQ(table.FieldCount, GetParam().field_count);
  EXPECT_EQ(table.HeaderLength, 32 + 32 * GetParam().field_count + 1);
  EXPECT_EQ(quilldex::FieldList(table).back().Offset, GetParam().field_count);
}

INSTANTIATE_TEST_SUITE_P(Counts, ManyFieldsTable,
                         ::testing::Values(ManyFieldsCase{129, 560 * 1024, 0}, ManyFieldsCase{282, 560 * 1024, 0},
                                           ManyFieldsCase{2046, 560 * 1024, 0},
                                           ManyFieldsCase{282, 9000, quilldex::insufficient_memory}));

// A Clipper or Harbour table keeps a character field's width above 255 in
// two bytes, the decimals byte being the high one: NAME C(4), then TEXT
// with the width byte and decimals byte given, in records of
// `record_length` bytes.
std::string TableWithText(int width_byte, int decimals_byte, int record_length) {
  std::string bytes = DbaseIIITable({{"CODE", 'N', 4, 0}, {"TEXT", 'C', width_byte, decimals_byte}}, {});
  bytes[10] = static_cast<char>(record_length & 0xFF);
  bytes[11] = static_cast<char>(record_length >> 8);
  return bytes;
}

struct WidthCase {
  const char* name;
  std::string bytes;
  int exit_code;
  int text_width;
  int text_decimals;
};

void PrintTo(const WidthCase& width, std::ostream* stream) { *stream << width.name; }

class CharacterWidth : public DbfTableFile, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(CharacterWidth, IsReadInTheBytesThatAddUpToTheRecord) {
  dos::ProgramEnd end = Open(GetParam().bytes);
  ASSERT_EQ(end.exit_code, GetParam().exit_code);
  if (end.exit_code != 0) {
    EXPECT_EQ(end.notice,
              "D:\\T.DBF: a table whose character field widths add up to its record length (100 "
              "bytes) neither as one byte nor as two" +
                  tables_converted);
    return;
  }
  ASSERT_EQ(table_.FieldCount, 2);
  EXPECT_EQ(quilldex::FieldList(table_)[1].Width, GetParam().text_width);
  EXPECT_EQ(quilldex::FieldList(table_)[1].Decimals, GetParam().text_decimals);
  EXPECT_EQ(quilldex::FieldList(table_)[1].Offset, 5);
}

const WidthCase width_cases[] = {
    {"TwoBytesAddUp", TableWithText(0x2C, 0x01, 1 + 4 + 300), 0, 300, 0},
    {"OneByteAddsUp", TableWithText(10, 2, 1 + 4 + 10), 0, 10, 2},
    {"NeitherAddsUp", TableWithText(0x2C, 0x01, 100), 210, 0, 0},
    {"ZeroDecimalsAsToday", TableWithText(10, 0, 40), 0, 10, 0},
};

INSTANTIATE_TEST_SUITE_P(Tables, CharacterWidth, ::testing::ValuesIn(width_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbfTableFile, RejectionReportsTheCodeWithItsText) {
  Open(WithByte(valid, 0, 0x30));
  EXPECT_EQ(console_.row_text(1), std::string(80, ' '));
  EXPECT_EQ(ErrorLine(), "Error # 210 (Not a dBASE data file)");
  EXPECT_EQ(console_.bells(), 1);
}

TEST_F(DbfTableFile, RecordsAreFetchedByNumber) {
  Open(DbaseIIITable(person_fields, {PersonRecord(' ', "BAKER"), PersonRecord('*', "JONES")}));
  ASSERT_EQ(Fetch(2).exit_code, 0);
  EXPECT_EQ(RecordText(), PersonRecord('*', "JONES"));
  EXPECT_EQ(table_.CurrentRecord, 2);
  Fetch(1);
  EXPECT_EQ(RecordText(), PersonRecord(' ', "BAKER"));
}

TEST_F(DbfTableFile, CountAboveTheRecordsPresentFailsAtTheFirstMissingRecord) {
  Open(DbaseIIITable(person_fields, {PersonRecord(' ', "A"), PersonRecord(' ', "B")}, 3, 5));
  EXPECT_EQ(Fetch(2).exit_code, 0);
  dos::ProgramEnd end = Fetch(3);
  EXPECT_EQ(end.exit_code, 213);
  EXPECT_EQ(table_.CurrentRecord, 3);
  EXPECT_EQ(ErrorLine(), "Error # 213 (End of file found unexpectedly)");
  EXPECT_EQ(DetailLine(), "File:  D:\\T.DBF  [GetDbfRecord]");
}

// Records of 65535 bytes: the last three of 65540 lie past 4 GiB. The
// table is a sparse file, so that it takes no room on the disk.
TEST_F(DbfTableFile, RecordsPast4GiBAreReadFromTheirPlace) {
  constexpr std::int32_t record_count = 65540;
  constexpr std::uint64_t record_length = 65535;
  std::string header = DbaseIIITable({{"NAME", 'C', 10, 0}}, {}, 3, record_count);
  header.pop_back();  // the end mark
  header[10] = static_cast<char>(0xFF);
  header[11] = static_cast<char>(0xFF);
  auto record_at = [&](std::int32_t number) { return header.size() + (number - 1) * record_length; };
  ASSERT_GT(record_at(record_count - 2), std::uint64_t{1} << 32);
  ASSERT_EQ(Open(header).exit_code, 0);
  std::error_code error;
  std::filesystem::resize_file(directory_.host_path("T.DBF"), record_at(record_count + 1), error);
  if (error) {
    GTEST_SKIP() << "no file of 4 GiB on this file system: " << error.message();
  }
  std::fstream file(directory_.host_path("T.DBF"), std::ios::in | std::ios::out | std::ios::binary);
  for (std::int32_t number = record_count - 2; number <= record_count; ++number) {
    file.seekp(static_cast<std::streamoff>(record_at(number)));
    file << "*RECORD" << number;
  }
  file.close();

  for (std::int32_t number = record_count - 2; number <= record_count; ++number) {
    ASSERT_EQ(Fetch(number).exit_code, 0) << console_.screen_text();
    EXPECT_EQ(RecordText().substr(0, 12), "*RECORD" + std::to_string(number));
  }
  Fetch(1);
  EXPECT_EQ(RecordText().substr(0, 12), std::string(12, '\0'));
}

TEST_F(DbfTableFile, RecordNumberOutsideTheTableIsBeyondRange) {
  Open(DbaseIIITable(person_fields, {PersonRecord(' ', "A")}));
  EXPECT_EQ(Fetch(0).exit_code, 212);
  EXPECT_EQ(DetailLine(), "Invalid record number = 0 (D:\\T.DBF)  [GetDbfRecord]");
  EXPECT_EQ(Fetch(1234567).exit_code, 212);  // reported below the first report
  EXPECT_NE(console_.screen_text().find("Invalid record number = 123456 (D:\\T.DBF)  [GetDbfRecord]\n"),
            std::string::npos);
}

TEST_F(DbfTableFile, CloseGivesTheMemoryBack) {
  std::size_t free_before = dos::largest_free_block();
  Open(DbaseIIITable(person_fields, {PersonRecord(' ', "A")}));
  EXPECT_LT(dos::largest_free_block(), free_before);
  console_.run([this] { quilldex::CloseDbf(table_, error_); });
  EXPECT_EQ(table_.Status, 0);
  EXPECT_EQ(error_.ErrorCode, 0);
  EXPECT_EQ(dos::largest_free_block(), free_before);
  EXPECT_FALSE(table_.File);
}

TEST(DbfTableMemory, RecordLargerThanTheFreeMemoryIsCode217) {
  TemporaryDirectory directory;
  directory.write("T.DBF", DbaseIIITable(person_fields, {}));
  dos::PlatformSettings settings = SettingsIn(directory);
  settings.memory_bytes = 24;
  dos::HeadlessConsole console(settings);
  quilldex::DbfTable table;
  table.Name = "D:\\T.DBF";
  quilldex::FatalError error;
  dos::ProgramEnd end = console.run([&] { quilldex::OpenDbf(table, error); });
  EXPECT_EQ(end.exit_code, 217);
  EXPECT_FALSE(table.Record);
  EXPECT_NE(console.screen_text().find("Not enough memory to open D:\\T.DBF"), std::string::npos);
}

}  // namespace
