#pragma once

// Small helpers that the print path's modules share.

#include <chrono>
#include <string>

namespace print_path {

// The time left until the deadline as a poll() timeout, 0 once it has passed.
inline int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The folder that holds a path: "." for a bare name, "/" for one in the root.
inline std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace print_path
