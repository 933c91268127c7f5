// What the fuzz targets hold true for every input. A broken promise stops
// the run like a crash, so the fuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void require(bool holds, const char* promise) {
  if (holds) {
    return;
  }
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace fuzzing
