#include "fuzz/scratch_files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzzing {
namespace {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& scratch_directory() {
  static const ScratchDirectory directory;
  return directory.path();
}

void write_scratch_file(const std::string& name, std::span<const std::uint8_t> bytes) {
  std::ofstream file(scratch_directory() / name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::abort();
  }
}

std::string read_scratch_file(const std::string& name) {
  std::ifstream file(scratch_directory() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void remove_scratch_file(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(scratch_directory() / name, ignored);
}

dos::PlatformSettings scratch_settings() {
  dos::PlatformSettings settings;
  settings.start_directory = scratch_directory().string();
  settings.poll_cost_us = 0;
  return settings;
}

dos::PlatformSettings drive_c_settings(const std::filesystem::path& root) {
  dos::PlatformSettings settings = scratch_settings();
  settings.drive_directories = {{'C', root.string()}};
  settings.start_directory = root.string();
  return settings;
}

}  // namespace fuzzing
