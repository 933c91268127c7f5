#pragma once

// Builds print-screen requests as the console of the other programs sends them.

#include <cstdint>
#include <vector>

#include "platform.h"

namespace lasergraphy::testing {

inline void append_little_endian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
  for (int index = 0; index < width; ++index) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

inline std::vector<std::uint8_t> request_bytes(const ScreenSnapshot& screen) {
  std::vector<std::uint8_t> bytes = {'L', 'G', 'P', 'S'};
  append_little_endian(bytes, 1, 2);
  append_little_endian(bytes, 0, 2);
  bytes.insert(bytes.end(), screen.bios_data_area.begin(), screen.bios_data_area.end());
  append_little_endian(bytes, static_cast<std::uint32_t>(screen.text_memory.size()), 4);
  append_little_endian(bytes, static_cast<std::uint32_t>(screen.planes[0].size()), 4);
  bytes.insert(bytes.end(), screen.text_memory.begin(), screen.text_memory.end());
  for (const auto& plane : screen.planes) bytes.insert(bytes.end(), plane.begin(), plane.end());
  return bytes;
}

}  // namespace lasergraphy::testing
