#include "host/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "host/tests/other_users.h"
#include "tests/support/temporary_directory.h"

namespace {

std::set<std::string> entries(const test_support::TemporaryDirectory& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.insert(entry.path().filename());
  }
  return names;
}

TEST(FileReplacement, ReplacesTheFileKeepingItsModeAndLeavesNothingElse) {
  test_support::TemporaryDirectory folder;
  folder.write("MENU.DAT", "old");
  ::chmod(folder.host_path("MENU.DAT").c_str(), 0640);
  ASSERT_TRUE(host::replace_file(folder.host_path("MENU.DAT"), "new", 0644).ok());
  EXPECT_EQ(folder.read("MENU.DAT"), "new");
  struct stat status {};
  ::stat(folder.host_path("MENU.DAT").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(folder), std::set<std::string>{"MENU.DAT"});
}

TEST(FileReplacement, TheUsersOwnLinkStaysAndItsTargetIsReplaced) {
  test_support::TemporaryDirectory folder;
  std::filesystem::create_directory(folder.host_path("real"));
  folder.write("real/MENU.DAT", "old");
  std::filesystem::create_symlink("real/MENU.DAT", folder.host_path("MENU.DAT").c_str());
  ASSERT_TRUE(host::replace_file(folder.host_path("MENU.DAT"), "new", 0644).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(folder.host_path("MENU.DAT")));
  EXPECT_EQ(folder.read("real/MENU.DAT"), "new");
}

// The file is made where the link leads; when the replacement fails it is
// not left there empty.
TEST(FileReplacement, ALinkToANameStillFreeGetsItsFileThere) {
  test_support::TemporaryDirectory folder;
  std::filesystem::create_directory(folder.host_path("real"));
  std::filesystem::create_symlink("real/PAGE.PDF", folder.host_path("PAGE.PDF").c_str());
  {
    host::Replacement replacement;
    ASSERT_TRUE(host::start_replacement(replacement, folder.host_path("PAGE.PDF"), 0644).ok());
  }
  EXPECT_FALSE(std::filesystem::exists(folder.host_path("real/PAGE.PDF")));
  ASSERT_TRUE(host::replace_file(folder.host_path("PAGE.PDF"), "new", 0644).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(folder.host_path("PAGE.PDF")));
  EXPECT_EQ(folder.read("real/PAGE.PDF"), "new");
}

// What a killed save left is removed by the next; a save still under way
// (it holds its temporary file's lock) is left alone, as is what is not the
// temporary file of this name.
TEST(FileReplacement, TheNextSaveRemovesTheTemporaryFileOfAKilledOne) {
  test_support::TemporaryDirectory folder;
  folder.write("MENU.DAT", "old");
  folder.write(".MENU.DAT.killed01.new", "half");
  folder.write(".MENU.DAT.running1.new", "half");
  folder.write(".OTHER.DAT.killed01.new", "half");
  const int running = ::open(folder.host_path(".MENU.DAT.running1.new").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  ASSERT_TRUE(host::replace_file(folder.host_path("MENU.DAT"), "new", 0644).ok());
  ::close(running);
  EXPECT_EQ(entries(folder), (std::set<std::string>{"MENU.DAT", ".MENU.DAT.running1.new", ".OTHER.DAT.killed01.new"}));
}

TEST(FileReplacement, OnlyARegularFileIsReplaced) {
  test_support::TemporaryDirectory folder;
  ::mkfifo(folder.host_path("fifo").c_str(), 0600);
  std::filesystem::create_directory(folder.host_path("folder"));
  host::Outcome fifo = host::replace_file(folder.host_path("fifo"), "new", 0644);
  EXPECT_EQ(fifo.error, EACCES);
  EXPECT_EQ(fifo.refusal, folder.host_path("fifo") + " is not a regular file; only a regular file is replaced");
  EXPECT_EQ(host::replace_file(folder.host_path("folder"), "new", 0644).error, EISDIR);
  EXPECT_EQ(host::replace_file("/dev/null", "new", 0644).error, EACCES);
  EXPECT_EQ(entries(folder), (std::set<std::string>{"fifo", "folder"}));
}

TEST(FileReplacement, AnAbandonedReplacementLeavesTheOldFileAndNoTemporary) {
  test_support::TemporaryDirectory folder;
  folder.write("PAGE.PDF", "old");
  {
    host::Replacement replacement;
    ASSERT_TRUE(host::start_replacement(replacement, folder.host_path("PAGE.PDF"), 0666).ok());
    ASSERT_TRUE(host::write_replacement(replacement, "half").ok());
  }
  EXPECT_EQ(folder.read("PAGE.PDF"), "old");
  EXPECT_EQ(entries(folder), std::set<std::string>{"PAGE.PDF"});
}

TEST(FileReplacement, ANewFileOnlyIsNeverWrittenOverATakenName) {
  test_support::TemporaryDirectory folder;
  folder.write("taken", "theirs");
  host::Replacement replacement;
  EXPECT_EQ(host::start_replacement(replacement, folder.host_path("taken"), 0600, host::ExistingFile::refused).error,
            EEXIST);
  ASSERT_TRUE(host::start_replacement(replacement, folder.host_path("free"), 0600, host::ExistingFile::refused).ok());
  folder.write("free", "came meanwhile");
  ASSERT_TRUE(host::write_replacement(replacement, "mine").ok());
  EXPECT_EQ(host::commit_replacement(replacement).error, EEXIST);
  EXPECT_EQ(folder.read("free"), "came meanwhile");
  EXPECT_EQ(entries(folder), (std::set<std::string>{"free", "taken"}));
}

// As root, in /tmp: the victim's file stays theirs and is not replaced.
TEST(FileReplacement, AnotherUsersFileInASharedFolderIsNotReplaced) {
  SKIP_UNLESS_ROOT();
  test_support::TemporaryDirectory folder;
  ::chmod(folder.path().c_str(), 01777);
  folder.write("route.pdf", "theirs");
  ASSERT_EQ(::chown(folder.host_path("route.pdf").c_str(), host_tests::other_user, host_tests::other_user), 0);
  host::Outcome outcome = host::replace_file(folder.host_path("route.pdf"), "%PDF", 0666);
  EXPECT_EQ(outcome.error, EACCES);
  EXPECT_FALSE(outcome.refusal.empty());
  EXPECT_EQ(folder.read("route.pdf"), "theirs");
  EXPECT_EQ(entries(folder), std::set<std::string>{"route.pdf"});
}

}  // namespace
