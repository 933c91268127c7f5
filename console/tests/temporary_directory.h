// A fresh host directory for a test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dos-test-XXXXXX").string();
    // mkdtemp writes the name it picks over the six X's, so the pattern must be a string that can
    // be changed.
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() { std::filesystem::remove_all(path_); }
  // A copy would name the same folder, and the first destroyed would remove it under the other.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string host_path(const std::string& relative) const { return path_ + "/" + relative; }

  void write(const std::string& relative, const std::string& bytes) const {
    // The stream makes no folders: a name such as db/m/mine needs db/m first.
    std::filesystem::create_directories(std::filesystem::path(host_path(relative)).parent_path());
    std::ofstream(host_path(relative), std::ios::binary) << bytes;
  }

  std::string read(const std::string& relative) const {
    std::ifstream file(host_path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  std::string path_;
};
