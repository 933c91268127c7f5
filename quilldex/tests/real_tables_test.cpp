// Tables written by DBF-writing tools of the Debian archive (python3-dbf,
// GDAL's ogr2ogr, shapelib's dbfcreate and dbfadd; see
// real_tables/make_tables.sh) convert to the lines worked out beside them.
#include <gtest/gtest.h>

#include "console/console.h"
#include "quilldex/dbf_table.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/tests/test_support.h"

namespace {

using quilldex_test::ReadSourceFile;
using quilldex_test::SettingsIn;
using quilldex_test::TemporaryDirectory;

class RealToolTable : public ::testing::TestWithParam<const char*> {};

TEST_P(RealToolTable, ConvertsToTheExpectedLines) {
  std::string name = GetParam();
  TemporaryDirectory directory;
  directory.write(name + ".DBF", ReadSourceFile("real_tables/" + name + ".DBF"));
  std::string expected = ReadSourceFile("real_tables/" + name + ".PRN");
  ASSERT_FALSE(expected.empty());

  dos::HeadlessConsole console(SettingsIn(directory));
  quilldex::Quilldex program;
  int result_code = -1;
  dos::ProgramEnd end = console.run([&] {
    ASSERT_EQ(quilldex::CreateOutputFile(program.Output, "D:\\" + name + ".PRN"), 0);
    program.Table.Name = "D:\\" + name;
    quilldex::OpenDbf(program.Table, program.Error);
    result_code = quilldex::ExportTable(program);
    quilldex::CloseDbf(program.Table, program.Error);
    EXPECT_EQ(quilldex::CloseOutputFile(program.Output), 0);
  });
  EXPECT_EQ(end.exit_code, 0) << console.screen_text();
  EXPECT_EQ(result_code, 0);
  EXPECT_EQ(directory.read(name + ".PRN"), expected);
}

INSTANTIATE_TEST_SUITE_P(Tools, RealToolTable, ::testing::Values("PEOPLE", "CLIENTS", "TOWNS", "CITIES"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
