// The printer streams kept in lasergraphy/tests/golden, against which the
// tests compare what reached the printer.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace lasergraphy::testing {

// A golden stream, read whole.
inline std::string read_golden(const std::string& name) {
  std::ifstream file(std::string{LASERGRAPHY_GOLDEN_DIR} + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace lasergraphy::testing
