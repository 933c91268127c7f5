#include "host/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temporary_directory.h"

namespace {

TEST(Folders, ResolvesLinksAndDotsAsFarAsThePathExists) {
  test_support::TemporaryDirectory folder;
  std::filesystem::create_directories(folder.host_path("real/inner"));
  std::filesystem::create_directory_symlink(folder.host_path("real"), folder.host_path("link"));
  const std::string real = std::filesystem::canonical(folder.host_path("real")).string();
  const std::pair<std::string, std::string> cases[] = {
      {folder.host_path("link"), real},
      {folder.host_path("link/inner/.."), real},
      {folder.host_path("link/"), real},
      {folder.host_path("link/missing/../new"), real + "/new"},
      {folder.host_path("link/missing/name"), real + "/missing/name"},
  };
  for (const auto& [path, resolved] : cases) {
    EXPECT_EQ(host::resolved_path(path), resolved) << path;
  }
  EXPECT_EQ(host::working_folder(), std::filesystem::current_path().string());
}

TEST(Folders, ListsTheNamesOfAFolderWithoutItsDots) {
  test_support::TemporaryDirectory folder;
  folder.write("b.txt", "");
  folder.write("a/inside", "");
  std::vector<std::string> names = host::folder_entry_names(folder.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.txt"}));
  EXPECT_TRUE(host::folder_entry_names(folder.host_path("missing")).empty());
}

}  // namespace
