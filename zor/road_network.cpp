#include "zor/road_network.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/system_services.h"

namespace zor {
namespace {

constexpr int file_error_exit_code = 1;

// The road items of a record, in the order the file holds them.
enum class RoadItem { destination_city, road_id, road_miles };

// The range an item may take. The tables hold 234 records of 7 roads and
// the planner counts in 16 bits, so a value outside its range is reported
// like one that did not convert, with the value shown.
struct ItemRange {
  int lowest = std::numeric_limits<std::int16_t>::min();
  int highest = std::numeric_limits<std::int16_t>::max();
};

constexpr ItemRange city_count_range{std::numeric_limits<std::int16_t>::min(), city_record_count};
constexpr ItemRange destination_count_range{std::numeric_limits<std::int16_t>::min(), roads_per_city};
constexpr ItemRange city_number_range{1, city_record_count};
constexpr ItemRange sixteen_bit_range{};

// Scans one integer into `item`. The item keeps its value (0) when nothing
// converts, so a report shows 0 for it.
bool scan_item(dos::TextStream& stream, int& item, ItemRange range) {
  int value = 0;
  if (dos::scan(stream, "%d\n", value) < 1) {
    return false;
  }
  item = value;
  return value >= range.lowest && value <= range.highest;
}

[[noreturn]] void end_with_file_error() { dos::exit_program(file_error_exit_code); }

[[noreturn]] void report_city_count_error(const RoadNetwork& network) {
  dos::console_print("Data ERROR reading number of cities \r\n");
  dos::console_print("City Number  %d\n\r", network.real_city_count);
  end_with_file_error();
}

[[noreturn]] void report_destination_count_error(const RoadNetwork& network, int city) {
  dos::console_print("Data ERROR reading number of destinations \r\n");
  dos::console_print(" %s\r", city_name(network, city));
  dos::console_print("Pointer-1  %d\n\r", city);
  dos::console_print("DEST Number  %d\n\r", network.destination_count[city]);
  end_with_file_error();
}

const char* road_item_heading(RoadItem item) {
  switch (item) {
    case RoadItem::destination_city:
      return "Data ERROR reading number of cities \r\n";
    case RoadItem::road_id:
      return "Data ERROR reading the road identifier \r\n";
    case RoadItem::road_miles:
      return "Data ERROR reading the distances \r\n";
  }
  return "";
}

// Each report of a road item repeats the lines of the item before it.
[[noreturn]] void report_road_error(const RoadNetwork& network, int city, int road, RoadItem item) {
  dos::console_print("%s", road_item_heading(item));
  dos::console_print(" %s\r", city_name(network, city));
  dos::console_print("Pointer-1  %d\n\r", city);
  dos::console_print("Pointer-2  %d\n\r", road);
  dos::console_print("DEST Number  %d\n\r", network.destination_count[city]);
  dos::console_print("City Number  %d\n\r", network.destination_city[city][road]);
  if (item != RoadItem::destination_city) {
    dos::console_print("Road  %d\n\r", network.road_id[city][road]);
  }
  if (item == RoadItem::road_miles) {
    dos::console_print("Dist  %d\n\r", network.road_miles[city][road]);
  }
  end_with_file_error();
}

void read_city_name(dos::TextStream& stream, RoadNetwork& network, int city) {
  dos::MemoryBlock block = dos::allocate(name_block_bytes);
  if (!block) {
    dos::console_print("No HEAP space for the City array \r\n");
    end_with_file_error();
  }
  // At the end of the data nothing is read and the name stays empty; the
  // scan of the destination count that follows reports it.
  if (const auto name = dos::read_line(stream, name_block_bytes)) {
    name->copy(reinterpret_cast<char*>(block.data()), name_block_bytes - 1);
  }
  network.city_name_block[city] = std::move(block);
}

void read_roads(dos::TextStream& stream, RoadNetwork& network, int city) {
  for (int road = 1; road <= network.destination_count[city]; ++road) {
    if (!scan_item(stream, network.destination_city[city][road], city_number_range)) {
      report_road_error(network, city, road, RoadItem::destination_city);
    }
    if (!scan_item(stream, network.road_id[city][road], sixteen_bit_range)) {
      report_road_error(network, city, road, RoadItem::road_id);
    }
    if (!scan_item(stream, network.road_miles[city][road], sixteen_bit_range)) {
      report_road_error(network, city, road, RoadItem::road_miles);
    }
  }
}

void read_city_record(dos::TextStream& stream, RoadNetwork& network, int city) {
  read_city_name(stream, network, city);
  if (!scan_item(stream, network.destination_count[city], destination_count_range)) {
    report_destination_count_error(network, city);
  }
  read_roads(stream, network, city);
}

// The DOS name of the installed network, reached through the drive whose
// directory holds it; empty when no drive does. ZOR_DATA_DIRECTORY is
// relative to the executable's directory, so any install prefix works.
std::filesystem::path installed_network_directory() {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::canonical("/proc/self/exe", error);
  if (error) {
    return {};
  }
  return fs::weakly_canonical(program.parent_path() / ZOR_DATA_DIRECTORY, error);
}

std::string installed_network_name() {
  const std::filesystem::path directory = installed_network_directory();
  if (directory.empty()) {
    return "";
  }
  const std::string folder = dos::dos_path_of_host_folder(directory.string());
  return folder.empty() ? "" : folder + "\\ZOR.DAT";
}

bool current_directory_lacks_network() {
  int result_code = 0;
  dos::host_path_of("ZOR.DAT", result_code);
  return result_code == dos::result::file_not_found;
}

// The current directory's network, or the installed one (read only) when
// the current directory has none.
dos::TextStreamHandle open_road_network() {
  int result_code = 0;
  dos::TextStreamHandle here = dos::open_text("ZOR.DAT", "r", result_code);
  if (here || result_code != dos::result::file_not_found) {
    return here;
  }
  const std::string installed = installed_network_name();
  return installed.empty() ? nullptr : dos::open_text(installed, "r");
}

// Where a user who started zor without its network finds one, for after
// the screen has gone.
std::string missing_network_notice() {
  int result_code = 0;
  const std::string here = dos::host_path_of(".", result_code);
  const std::string installed = (installed_network_directory() / "ZOR.DAT").string();
  return std::string("zor: no ZOR.DAT in ")
      .append(here)
      .append(", and none could be read at ")
      .append(installed)
      .append("; start zor in a folder that holds its road network, or from its source folder as ./run zor");
}

}  // namespace

const char* city_name(const RoadNetwork& network, int city) {
  const dos::MemoryBlock& block = network.city_name_block[city];
  return block ? reinterpret_cast<const char*>(block.data()) : "";
}

void load_road_network(RoadNetwork& network) {
  dos::console_print("Now reading ZOR.DAT \r\n");
  dos::TextStreamHandle stream = open_road_network();
  if (!stream) {
    dos::console_print("File ZOR.DAT does not open \r\n");
    if (current_directory_lacks_network()) {
      dos::exit_program(file_error_exit_code, missing_network_notice());
    }
    end_with_file_error();
  }
  if (!scan_item(*stream, network.real_city_count, city_count_range)) {
    report_city_count_error(network);
  }
  for (int city = 1; city <= city_record_count; ++city) {
    read_city_record(*stream, network, city);
  }
  if (dos::close(stream) != dos::result::success) {
    dos::console_print("File ZOR.DAT does not open \r\n");
    end_with_file_error();
  }
}

}  // namespace zor
