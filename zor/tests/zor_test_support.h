// Helpers for the route planner's tests: road network files built from a
// short description, and a program run in a fresh headless console whose
// current directory is a temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/platform/headless.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"
#include "zor/road_network.h"

namespace zor::testing {

struct TestRoad {
  int city = 0;
  int road_id = 0;
  int miles = 0;
};

struct TestCity {
  std::string name;
  std::vector<TestRoad> roads;
};

// "ZOR.DAT" text, one item a line with CR LF: the cities given, then
// placeholder records named "Spare <number>" up to 234.
std::string network_file_text(int real_city_count, const std::vector<TestCity>& cities);
// The placeholder records from `first_record` to 234.
std::string placeholder_records(int first_record);

// Five real cities: Alpha (1), Bravo (2), Charlie (3), Delta (4) and Echo
// (5, no roads). Alpha to Delta is shortest over Charlie: US-66 30 miles,
// then a road with id 0, 20 miles.
std::vector<TestCity> five_city_network();

// A network in memory, for the search: roads listed in one record or both.
void add_one_way_road(RoadNetwork& network, int from_city, int to_city, int road_id, int miles);
void add_road(RoadNetwork& network, int first_city, int second_city, int road_id, int miles);

// The keyboard checks of a wait of `repeats` times `poll_count` polls:
// two checks a poll.
std::uint64_t polls_of_wait(int repeats, int poll_count);

using test_support::TemporaryDirectory;

// The program's folder holding the five-city network as "ZOR.DAT".
test_support::Files five_city_files();
// Runs the route planner with the keys typed at once.
test_support::ProgramRun run_zor(const std::string& keys, const test_support::Files& files = five_city_files());
// A golden screen of the route planner's tests (screens/NAME.txt).
std::vector<std::string> golden_screen(const std::string& name);

// A fresh platform whose current directory is a temporary folder.
class ProgramFixture {
 public:
  explicit ProgramFixture(dos::HeadlessPrinter printer = dos::HeadlessPrinter::captured,
                          std::size_t memory_bytes = 560 * 1024);
  void write_network(const std::string& text) const { directory.write("ZOR.DAT", text); }
  void write_five_city_network() const;
  // Runs the whole program until it ends or waits after the last key.
  dos::ProgramEnd run_program();
  // The rows from..to of the screen as text without trailing blanks.
  std::vector<std::string> rows(int first_row, int last_row) const;

  TemporaryDirectory directory;
  dos::HeadlessConsole console;
};

}  // namespace zor::testing
