// A fresh host directory for a test, removed with everything in it
// afterwards (read-only files and folders included).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace test_support {

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // A valid 8.3 name, so that its DOS name is itself and not an alias
    // that changes as other tests' folders come and go.
    std::string pattern = (std::filesystem::temp_directory_path() / "dXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string host_path(const std::string& relative) const { return path_ + "/" + relative; }

  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(host_path(relative)).parent_path());
    std::ofstream file(host_path(relative), std::ios::binary);
    file << bytes;
    if (!file) {
      throw std::runtime_error("cannot write " + host_path(relative));
    }
  }

  std::string read(const std::string& relative) const {
    std::ifstream file(host_path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  bool exists(const std::string& relative) const { return std::filesystem::exists(host_path(relative)); }

 private:
  std::string path_;
};

}  // namespace test_support
