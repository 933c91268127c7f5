#pragma once

// Small helpers that the print path's modules share.

#include <chrono>
#include <string>

#include "host/shared_folders.h"

namespace print_path {

// The time left until the deadline as a poll() timeout, 0 once it has passed.
inline int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

using host::folder_of;

}  // namespace print_path
