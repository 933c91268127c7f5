// The road network of the route planner: 234 city records with their names
// and roads, read once at start from "ZOR.DAT" and only read after that.
#pragma once

#include <array>

#include "console/system_services.h"

namespace zor {

// Nine selection pages of 26 letters.
inline constexpr int city_record_count = 234;
inline constexpr int roads_per_city = 7;
// A name is read with this limit: at most 49 characters, line feed included.
inline constexpr int name_block_bytes = 50;

// Index 0 of every table carries nothing: cities and roads count from 1.
template <typename Value>
using CityTable = std::array<Value, city_record_count + 1>;
using RoadTable = CityTable<std::array<int, roads_per_city + 1>>;

struct RoadNetwork {
  // How many records, counted from record 1, are real cities; the records
  // behind them are placeholders that fill the pages.
  int real_city_count = 0;
  // Each name in its own block from the heap, zero-terminated, with the
  // line feed that ended its line in the file.
  CityTable<dos::MemoryBlock> city_name_block{};
  CityTable<int> destination_count{};
  RoadTable destination_city{};
  // Positive: an Interstate, negative: a US highway, 0: no road class.
  RoadTable road_id{};
  RoadTable road_miles{};
};

// The name of a record as read, line feed included, as a zero-terminated
// text for the "%s" formats that print it; empty when not loaded.
const char* city_name(const RoadNetwork& network, int city);

// Reads "ZOR.DAT" from the current directory. On any failure it prints a
// report below its first line and ends the program with exit code 1.
void load_road_network(RoadNetwork& network);

}  // namespace zor
