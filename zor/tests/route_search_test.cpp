#include "zor/route_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "zor/tests/zor_test_support.h"

namespace zor::testing {
namespace {

RoadNetwork network_with_real_cities(int real_city_count) {
  RoadNetwork network;
  network.real_city_count = real_city_count;
  return network;
}

// The cities from the start along next_city, end included.
std::vector<int> route_of(const RouteSearch& search, int start, int end) {
  std::vector<int> route = {start};
  for (int city = start; city != end && route.size() <= city_record_count;) {
    city = search.next_city[city];
    route.push_back(city);
  }
  return route;
}

TEST(RouteSearchTest, ADirectNeighbourIsReachedMoreCheaplyOverAThirdCity) {
  RoadNetwork network = network_with_real_cities(3);
  add_road(network, 1, 2, 10, 100);
  add_road(network, 1, 3, 20, 30);
  add_road(network, 3, 2, 30, 30);
  RouteSearch search;
  find_route(network, search, 2, 1);
  EXPECT_EQ(route_of(search, 2, 1), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(search.best_miles[2], 60);
}

TEST(RouteSearchTest, OfTwoEqualWaysTheLowerNumberedMiddleCityWins) {
  // End 1; cities 2 and 3 lie 10 miles from it and 5 from the start 4.
  RoadNetwork network = network_with_real_cities(4);
  add_road(network, 1, 3, 1, 10);
  add_road(network, 1, 2, 1, 10);
  add_road(network, 3, 4, 2, 5);
  add_road(network, 2, 4, 2, 5);
  RouteSearch search;
  find_route(network, search, 4, 1);
  EXPECT_EQ(route_of(search, 4, 1), (std::vector<int>{4, 2, 1}));
  EXPECT_EQ(search.best_miles[4], 15);
  // The end's 2 roads, then those of 2 and 3, settled before the start.
  EXPECT_EQ(search.data_passes, 6);
}

TEST(RouteSearchTest, StopsAfterOnePassWhenTheStartIsTheNearestNeighbour) {
  RoadNetwork network = network_with_real_cities(4);
  add_road(network, 1, 2, 1, 40);
  add_road(network, 1, 3, 1, 25);
  add_road(network, 1, 4, 1, 25);
  add_road(network, 2, 3, 1, 5);
  RouteSearch search;
  find_route(network, search, 3, 1);
  EXPECT_EQ(route_of(search, 3, 1), (std::vector<int>{3, 1}));
  EXPECT_EQ(search.data_passes, network.destination_count[1]);
}

TEST(RouteSearchTest, AStartWithoutRoadsIsFoundLastAt9999Miles) {
  RoadNetwork network = network_with_real_cities(4);
  add_road(network, 1, 2, 1, 40);
  add_road(network, 2, 4, 1, 40);
  RouteSearch search;
  find_route(network, search, 3, 1);
  EXPECT_EQ(search.best_miles[3], 9999);
  EXPECT_EQ(search.next_city[3], 1);
  // Every reachable city was settled first: the roads of 1, 2 and 4.
  EXPECT_EQ(search.data_passes, 4);
}

TEST(RouteSearchTest, MilesComeFromTheRecordOfTheCityNearerTheEnd) {
  // Start 3, over 2, to the end 1; the two records of each road disagree.
  RoadNetwork network = network_with_real_cities(3);
  add_one_way_road(network, 1, 2, 1, 50);
  add_one_way_road(network, 2, 1, 1, 80);
  add_one_way_road(network, 2, 3, 2, 40);
  add_one_way_road(network, 3, 2, 2, 70);
  RouteSearch search;
  find_route(network, search, 3, 1);
  EXPECT_EQ(route_of(search, 3, 1), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(search.best_miles[3], 90);
}

TEST(RouteSearchTest, TheEndsLaterEntryForTheSameCityWinsEvenWhenLonger) {
  RoadNetwork network = network_with_real_cities(2);
  add_one_way_road(network, 1, 2, 1, 10);
  add_one_way_road(network, 1, 2, 1, 30);
  add_one_way_road(network, 2, 1, 1, 10);
  RouteSearch search;
  find_route(network, search, 2, 1);
  EXPECT_EQ(search.best_miles[2], 30);
}

TEST(RouteSearchTest, EveryNextCityIsPositiveAfterTheSearch) {
  RoadNetwork network = network_with_real_cities(5);
  add_road(network, 1, 2, 1, 10);
  add_road(network, 2, 3, 1, 10);
  add_road(network, 3, 4, 1, 10);
  add_road(network, 4, 5, 1, 10);
  RouteSearch search;
  find_route(network, search, 5, 1);
  EXPECT_EQ(search.next_city[1], 1);
  for (int city = 2; city <= 5; ++city) {
    EXPECT_EQ(search.next_city[city], city - 1) << "city " << city;
  }
  EXPECT_EQ(search.best_miles[5], 40);
}

TEST(RouteSearchTest, AStartAt10000MilesOrMoreEndsLikeAnUnreachableStart) {
  // The start's only way is a road of 12000 miles straight from the end.
  RoadNetwork network = network_with_real_cities(3);
  add_road(network, 1, 2, 1, 12000);
  add_road(network, 1, 3, 1, 20);
  RouteSearch search;
  find_route(network, search, 2, 1);
  EXPECT_EQ(search.best_miles[2], 9999);
  EXPECT_EQ(search.next_city[2], 1);
  EXPECT_GT(search.next_city[3], 0);
}

TEST(RouteSearchTest, RoadsToPlaceholderRecordsDoNotDisturbTheSearch) {
  RoadNetwork network = network_with_real_cities(3);
  add_road(network, 1, 2, 1, 10);
  add_road(network, 2, 3, 1, 10);
  add_road(network, 2, 200, 1, 1);
  RouteSearch search;
  find_route(network, search, 3, 1);
  EXPECT_EQ(route_of(search, 3, 1), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(search.best_miles[3], 20);
}

TEST(RouteSearchTest, ARepeatedSearchGivesTheSameResult) {
  RoadNetwork network = network_with_real_cities(4);
  add_road(network, 1, 2, 1, 10);
  add_road(network, 2, 3, 1, 10);
  add_road(network, 1, 4, 1, 5);
  RouteSearch search;
  find_route(network, search, 3, 1);
  const RouteSearch first = search;
  search.data_passes = 0;
  find_route(network, search, 3, 1);
  EXPECT_EQ(search.best_miles, first.best_miles);
  EXPECT_EQ(search.next_city, first.next_city);
  EXPECT_EQ(search.data_passes, first.data_passes);
}

}  // namespace
}  // namespace zor::testing
