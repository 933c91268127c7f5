#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "zor/road_network.h"
#include "zor/route_search.h"
#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

constexpr int longest_name_characters = 48;

// The network shipped with the program, loaded as the program loads it.
class ShippedNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream file(ZOR_SHIPPED_NETWORK, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << ZOR_SHIPPED_NETWORK;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    program.write_network(bytes.str());
    const dos::ProgramEnd end = program.console.run([this] { load_road_network(network); });
    ASSERT_EQ(end.exit_code, 0) << program.console.screen_text();
    ASSERT_FALSE(end.input_ended);
    real_city_count = network.real_city_count;
  }

  // Whether `city` lists a road to `other` with this id and these miles.
  bool lists_road(int city, int other, int road_id, int miles) const {
    for (int road = 1; road <= network.destination_count[city]; ++road) {
      if (network.destination_city[city][road] == other && network.road_id[city][road] == road_id &&
          network.road_miles[city][road] == miles) {
        return true;
      }
    }
    return false;
  }

  ProgramFixture program;
  RoadNetwork network;
  int real_city_count = 0;
};

TEST_F(ShippedNetworkTest, HoldsAtLeast200RealCitiesWithNamesOfOneLine) {
  EXPECT_GE(real_city_count, 200);
  EXPECT_LE(real_city_count, city_record_count);
  for (int city = 1; city <= city_record_count; ++city) {
    const std::string name = city_name(network, city);
    ASSERT_GE(name.size(), 2u) << "record " << city;
    EXPECT_EQ(name.back(), '\n') << "record " << city;
    EXPECT_LE(name.size() - 1, static_cast<std::size_t>(longest_name_characters)) << name;
    EXPECT_NE(name.front(), ' ') << "record " << city;
  }
}

TEST_F(ShippedNetworkTest, EveryRoadIsListedInBothCitiesAlike) {
  for (int city = 1; city <= real_city_count; ++city) {
    EXPECT_GE(network.destination_count[city], 1) << city_name(network, city);
    EXPECT_LE(network.destination_count[city], roads_per_city) << city_name(network, city);
    for (int road = 1; road <= network.destination_count[city]; ++road) {
      const int other = network.destination_city[city][road];
      const int road_id = network.road_id[city][road];
      const int miles = network.road_miles[city][road];
      ASSERT_GE(other, 1);
      ASSERT_LE(other, real_city_count) << city_name(network, city) << " leads to a placeholder";
      EXPECT_NE(other, city);
      EXPECT_NE(road_id, 0) << city_name(network, city);
      EXPECT_GT(miles, 0) << city_name(network, city);
      EXPECT_TRUE(lists_road(other, city, road_id, miles))
          << city_name(network, city) << " to " << city_name(network, other);
    }
  }
}

TEST_F(ShippedNetworkTest, PlaceholderRecordsHaveNoRoads) {
  for (int city = real_city_count + 1; city <= city_record_count; ++city) {
    EXPECT_EQ(network.destination_count[city], 0) << "record " << city;
  }
}

// All-pairs miles over the network, computed apart from the search.
std::vector<std::vector<int>> all_pairs_miles(const RoadNetwork& network) {
  const int count = network.real_city_count;
  constexpr int unknown = 1'000'000;
  std::vector<std::vector<int>> miles(count + 1, std::vector<int>(count + 1, unknown));
  for (int city = 1; city <= count; ++city) {
    miles[city][city] = 0;
    for (int road = 1; road <= network.destination_count[city]; ++road) {
      int& direct = miles[city][network.destination_city[city][road]];
      direct = std::min(direct, network.road_miles[city][road]);
    }
  }
  for (int middle = 1; middle <= count; ++middle) {
    for (int from = 1; from <= count; ++from) {
      for (int to = 1; to <= count; ++to) {
        miles[from][to] = std::min(miles[from][to], miles[from][middle] + miles[middle][to]);
      }
    }
  }
  return miles;
}

TEST_F(ShippedNetworkTest, IsConnectedWithEveryRouteBelow9999Miles) {
  const std::vector<std::vector<int>> miles = all_pairs_miles(network);
  for (int from = 1; from <= real_city_count; ++from) {
    for (int to = 1; to <= real_city_count; ++to) {
      ASSERT_LT(miles[from][to], no_way_miles) << city_name(network, from) << " to " << city_name(network, to);
    }
  }
}

TEST_F(ShippedNetworkTest, TheSearchFindsTheFewestMilesToEveryCity) {
  const std::vector<std::vector<int>> miles = all_pairs_miles(network);
  for (const int end : {1, real_city_count / 2, real_city_count}) {
    for (int start = 1; start <= real_city_count; ++start) {
      if (start == end) {
        continue;
      }
      RouteSearch search;
      find_route(network, search, start, end);
      ASSERT_EQ(search.best_miles[start], miles[start][end])
          << city_name(network, start) << " to " << city_name(network, end);
    }
  }
}

}  // namespace
}  // namespace zor::testing
