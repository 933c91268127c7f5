#include "zor/tests/zor_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "zor/route_planner.h"

namespace zor::testing {

std::string network_file_text(int real_city_count, const std::vector<TestCity>& cities) {
  std::string text = std::to_string(real_city_count) + "\r\n";
  auto add_line = [&text](const std::string& line) { text += line + "\r\n"; };
  for (const TestCity& city : cities) {
    add_line(city.name);
    add_line(std::to_string(city.roads.size()));
    for (const TestRoad& road : city.roads) {
      add_line(std::to_string(road.city));
      add_line(std::to_string(road.road_id));
      add_line(std::to_string(road.miles));
    }
  }
  return text + placeholder_records(static_cast<int>(cities.size()) + 1);
}

std::string placeholder_records(int first_record) {
  std::string text;
  for (int record = first_record; record <= city_record_count; ++record) {
    text += "Spare " + std::to_string(record) + "\r\n0\r\n";
  }
  return text;
}

std::vector<TestCity> five_city_network() {
  return {
      {"Alpha", {{2, 10, 45}, {3, -66, 30}}},
      {"Bravo", {{1, 10, 45}, {4, 5, 100}}},
      {"Charlie", {{1, -66, 30}, {4, 0, 20}}},
      {"Delta", {{3, 0, 20}, {2, 5, 100}}},
      {"Echo", {}},
  };
}

void add_one_way_road(RoadNetwork& network, int from_city, int to_city, int road_id, int miles) {
  const int road = ++network.destination_count[from_city];
  network.destination_city[from_city][road] = to_city;
  network.road_id[from_city][road] = road_id;
  network.road_miles[from_city][road] = miles;
}

void add_road(RoadNetwork& network, int first_city, int second_city, int road_id, int miles) {
  add_one_way_road(network, first_city, second_city, road_id, miles);
  add_one_way_road(network, second_city, first_city, road_id, miles);
}

std::uint64_t polls_of_wait(int repeats, int poll_count) {
  return 2 * static_cast<std::uint64_t>(repeats) * static_cast<std::uint64_t>(poll_count);
}

namespace {

dos::PlatformSettings settings_for(const TemporaryDirectory& directory, std::size_t memory_bytes) {
  dos::PlatformSettings settings;
  // The folder is drive D:'s root, so its DOS name does not depend on the
  // other folders that tests running beside this one create and remove.
  settings.drive_directories['D'] = directory.path();
  settings.start_directory = directory.path();
  settings.memory_bytes = memory_bytes;
  return settings;
}

std::string without_trailing_blanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace

test_support::Files five_city_files() { return {{"ZOR.DAT", network_file_text(5, five_city_network())}}; }

test_support::ProgramRun run_zor(const std::string& keys, const test_support::Files& files) {
  return test_support::run_program(run_route_planner, {test_support::typed(keys)}, files);
}

std::vector<std::string> golden_screen(const std::string& name) {
  return test_support::read_lines(std::string(ZOR_TEST_SOURCES) + "/screens/" + name + ".txt");
}

ProgramFixture::ProgramFixture(dos::HeadlessPrinter printer, std::size_t memory_bytes)
    : directory(), console(settings_for(directory, memory_bytes), printer) {}

void ProgramFixture::write_five_city_network() const { write_network(network_file_text(5, five_city_network())); }

dos::ProgramEnd ProgramFixture::run_program() {
  return console.run([] { run_route_planner(); });
}

std::vector<std::string> ProgramFixture::rows(int first_row, int last_row) const {
  std::vector<std::string> texts;
  for (int row = first_row; row <= last_row; ++row) {
    texts.push_back(without_trailing_blanks(console.row_text(row)));
  }
  return texts;
}

}  // namespace zor::testing
