// Runs a fuzz target over committed inputs without libFuzzer, so that the
// ordinary and the sanitizer builds test every input that ever crashed:
//   <target>_replay FILE-OR-DIRECTORY...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& place) {
  if (!std::filesystem::is_directory(place)) {
    return {place};
  }
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(place)) {
    if (entry.is_regular_file()) {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

void replay(const std::filesystem::path& input) {
  std::ifstream file(input, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  // An empty vector's data() may be null; the fuzzer never passes null.
  std::uint8_t nothing = 0;
  LLVMFuzzerTestOneInput(bytes.empty() ? &nothing : bytes.data(), bytes.size());
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count < 2) {
    std::fprintf(stderr, "usage: %s FILE-OR-DIRECTORY...\n", arguments[0]);
    return 2;
  }
  std::size_t replayed = 0;
  for (int index = 1; index < argument_count; ++index) {
    if (!std::filesystem::exists(arguments[index])) {
      std::fprintf(stderr, "%s: no such input\n", arguments[index]);
      return 2;
    }
    for (const auto& input : inputs_in(arguments[index])) {
      replay(input);
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
