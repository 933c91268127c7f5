#include "zor/road_network.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

struct MalformedFile {
  const char* description = "";
  std::string file_text;
  std::vector<std::string> report_rows;  // below "Now reading ZOR.DAT "
};

class MalformedFileTest : public ::testing::TestWithParam<MalformedFile> {};

TEST_P(MalformedFileTest, PrintsItsReportAndEndsWithExitCode1) {
  const MalformedFile& file = GetParam();
  ProgramFixture program;
  program.write_network(file.file_text);
  const dos::ProgramEnd end = program.run_program();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_FALSE(end.input_ended);
  std::vector<std::string> expected = {"Now reading ZOR.DAT"};
  expected.insert(expected.end(), file.report_rows.begin(), file.report_rows.end());
  expected.push_back("");
  EXPECT_EQ(program.rows(1, static_cast<int>(expected.size())), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, MalformedFileTest,
    ::testing::Values(
        MalformedFile{"first item not a number", "many\r\n", {"Data ERROR reading number of cities", "City Number  0"}},
        MalformedFile{"empty file", "", {"Data ERROR reading number of cities", "City Number  0"}},
        MalformedFile{
            "more real cities than records", "300\r\n", {"Data ERROR reading number of cities", "City Number  300"}},
        // The name of the missing record is empty: its row is overwritten.
        MalformedFile{"file ends after record 2",
                      "2\r\nALPHA\r\n0\r\nBRAVO\r\n0\r\n",
                      {"Data ERROR reading number of destinations", "Pointer-1  3", "DEST Number  0"}},
        MalformedFile{"destination count not a number",
                      "1\r\nALPHA\r\nmany\r\n",
                      {"Data ERROR reading number of destinations", " ALPHA", "Pointer-1  1", "DEST Number  0"}},
        MalformedFile{"more roads than a record holds",
                      "1\r\nALPHA\r\n8\r\n",
                      {"Data ERROR reading number of destinations", " ALPHA", "Pointer-1  1", "DEST Number  8"}},
        MalformedFile{"two triples of three, then a name",
                      "2\r\nALPHA\r\n3\r\n2\r\n10\r\n45\r\n3\r\n20\r\n30\r\nBRAVO\r\n1\r\n",
                      {"Data ERROR reading number of cities", " ALPHA", "Pointer-1  1", "Pointer-2  3",
                       "DEST Number  3", "City Number  0"}},
        // A name that begins with digits is read as the missing road's city.
        MalformedFile{"two triples of three, then a name with digits",
                      "2\r\nALPHA\r\n3\r\n2\r\n10\r\n45\r\n3\r\n20\r\n30\r\n12 Oaks\r\n1\r\n",
                      {"Data ERROR reading the road identifier", " ALPHA", "Pointer-1  1", "Pointer-2  3",
                       "DEST Number  3", "City Number  12", "Road  0"}},
        MalformedFile{"destination city past the records",
                      "1\r\nALPHA\r\n1\r\n235\r\n10\r\n45\r\n",
                      {"Data ERROR reading number of cities", " ALPHA", "Pointer-1  1", "Pointer-2  1",
                       "DEST Number  1", "City Number  235"}},
        MalformedFile{"destination city 0",
                      "1\r\nALPHA\r\n2\r\n2\r\n10\r\n45\r\n0\r\n10\r\n45\r\n",
                      {"Data ERROR reading number of cities", " ALPHA", "Pointer-1  1", "Pointer-2  2",
                       "DEST Number  2", "City Number  0"}},
        MalformedFile{"road identifier not a number",
                      "1\r\nALPHA\r\n1\r\n2\r\nI-10\r\n45\r\n",
                      {"Data ERROR reading the road identifier", " ALPHA", "Pointer-1  1", "Pointer-2  1",
                       "DEST Number  1", "City Number  2", "Road  0"}},
        MalformedFile{"road identifier beyond 16 bits",
                      "1\r\nALPHA\r\n1\r\n2\r\n40000\r\n45\r\n",
                      {"Data ERROR reading the road identifier", " ALPHA", "Pointer-1  1", "Pointer-2  1",
                       "DEST Number  1", "City Number  2", "Road  40000"}},
        MalformedFile{"miles missing at the end of the file",
                      "1\r\nALPHA\r\n1\r\n2\r\n10\r\n\r\n",
                      {"Data ERROR reading the distances", " ALPHA", "Pointer-1  1", "Pointer-2  1", "DEST Number  1",
                       "City Number  2", "Road  10", "Dist  0"}},
        MalformedFile{"miles beyond 16 bits",
                      "1\r\nALPHA\r\n1\r\n2\r\n-10\r\n-40000\r\n",
                      {"Data ERROR reading the distances", " ALPHA", "Pointer-1  1", "Pointer-2  1", "DEST Number  1",
                       "City Number  2", "Road  -10", "Dist  -40000"}}),
    [](const ::testing::TestParamInfo<MalformedFile>& info) {
      std::string name = info.param.description;
      for (char& character : name) {
        if (!std::isalnum(static_cast<unsigned char>(character))) {
          character = '_';
        }
      }
      return name;
    });

TEST(LoaderTest, MissingFileDoesNotOpen) {
  ProgramFixture program;
  const dos::ProgramEnd end = program.run_program();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(program.rows(1, 3), (std::vector<std::string>{"Now reading ZOR.DAT", "File ZOR.DAT does not open", ""}));
  // After the screen: where zor looked, and how to start it with its network.
  EXPECT_TRUE(end.notice.starts_with("zor: no ZOR.DAT in " + program.directory.path() + ",")) << end.notice;
  EXPECT_NE(end.notice.find("ZOR.DAT; start zor in a folder that holds its road network, or from its source "
                            "folder as ./run zor"),
            std::string::npos)
      << end.notice;
}

TEST(LoaderTest, UnreadableFileIsNotCalledMissing) {
  ProgramFixture program;
  program.write_network("");
  std::filesystem::permissions(program.directory.host_path("ZOR.DAT"), std::filesystem::perms::none);
  const dos::ProgramEnd end = program.run_program();
  EXPECT_EQ(end.exit_code, 1);
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads a file of mode 0000";
  }
  EXPECT_EQ(end.notice, "");
}

TEST(LoaderTest, NoHeapForTheNames) {
  ProgramFixture program(dos::HeadlessPrinter::captured, 0);
  program.write_five_city_network();
  const dos::ProgramEnd end = program.run_program();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(program.rows(1, 3),
            (std::vector<std::string>{"Now reading ZOR.DAT", "No HEAP space for the City array", ""}));
}

// Loads a file with load_road_network alone, into `network`.
void load(ProgramFixture& program, RoadNetwork& network, const std::string& text) {
  program.write_network(text);
  const dos::ProgramEnd end = program.console.run([&network] { load_road_network(network); });
  ASSERT_EQ(end.exit_code, 0);
  ASSERT_FALSE(end.input_ended);
}

TEST(LoaderTest, ReadsRecordsAndRoadsInFileOrder) {
  ProgramFixture program;
  RoadNetwork network;
  load(program, network, network_file_text(5, five_city_network()));
  EXPECT_EQ(network.real_city_count, 5);
  EXPECT_STREQ(city_name(network, 3), "Charlie\n");
  EXPECT_STREQ(city_name(network, 234), "Spare 234\n");
  EXPECT_EQ(network.destination_count[3], 2);
  EXPECT_EQ(network.destination_city[3][1], 1);
  EXPECT_EQ(network.road_id[3][1], -66);
  EXPECT_EQ(network.road_miles[3][1], 30);
  EXPECT_EQ(network.destination_city[3][2], 4);
  EXPECT_EQ(network.destination_count[5], 0);
  EXPECT_EQ(program.rows(1, 2), (std::vector<std::string>{"Now reading ZOR.DAT", ""}));
}

TEST(LoaderTest, IntegersOnOneLineLoadLikeIntegersOnSeparateLines) {
  ProgramFixture one_a_line;
  RoadNetwork expected;
  load(one_a_line, expected, network_file_text(2, {{"ALPHA", {{2, 90, 45}}}, {"BRAVO", {{1, 90, 45}}}}));
  ProgramFixture several_a_line;
  RoadNetwork network;
  load(several_a_line, network, "2\r\nALPHA\r\n1 2 90 45\r\nBRAVO\r\n1\t1  90\t 45\r\n" + placeholder_records(3));
  EXPECT_EQ(network.real_city_count, expected.real_city_count);
  EXPECT_EQ(network.destination_count, expected.destination_count);
  EXPECT_EQ(network.destination_city, expected.destination_city);
  EXPECT_EQ(network.road_id, expected.road_id);
  EXPECT_EQ(network.road_miles, expected.road_miles);
  EXPECT_STREQ(city_name(network, 2), "BRAVO\n");
}

TEST(LoaderTest, LeadingBlanksAndEmptyLinesBeforeANameAreSkipped) {
  ProgramFixture program;
  RoadNetwork network;
  load(program, network, "1\r\n\r\n   ALPHA\r\n0\r\n\r\n\r\n  BRAVO \r\n0\r\n" + placeholder_records(3));
  EXPECT_STREQ(city_name(network, 1), "ALPHA\n");
  EXPECT_STREQ(city_name(network, 2), "BRAVO \n");
}

TEST(LoaderTest, ANameOf49CharactersLosesItsLineFeed) {
  const std::string name_48(48, 'N');
  const std::string name_49(49, 'M');
  ProgramFixture program;
  RoadNetwork network;
  load(program, network,
       "2\r\n" + name_48 + "\r\n0\r\n" + name_49 + "\r\n1\r\n1\r\n5\r\n7\r\n" + placeholder_records(3));
  EXPECT_EQ(std::string(city_name(network, 1)), name_48 + "\n");
  EXPECT_EQ(std::string(city_name(network, 2)), name_49);
  EXPECT_EQ(network.destination_count[2], 1);
  EXPECT_EQ(network.road_miles[2][1], 7);
}

TEST(LoaderTest, ANegativeDestinationCountGivesACityWithoutRoads) {
  ProgramFixture program;
  RoadNetwork network;
  load(program, network, "2\r\nALPHA\r\n-2\r\nBRAVO\r\n0\r\n" + placeholder_records(3));
  EXPECT_EQ(network.destination_count[1], -2);
  EXPECT_EQ(network.destination_city[1][1], 0);
  EXPECT_STREQ(city_name(network, 2), "BRAVO\n");
}

}  // namespace
}  // namespace zor::testing
