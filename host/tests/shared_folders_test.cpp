#include "host/shared_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "host/descriptor_io.h"
#include "host/tests/other_users.h"
#include "tests/support/temporary_directory.h"

namespace {

using host_tests::other_user;

// A folder as /tmp is: anyone may write it, and the sticky bit is set.
struct SharedFolder {
  test_support::TemporaryDirectory folder;
  SharedFolder() { ::chmod(folder.path().c_str(), 01777); }
  std::string path(const std::string& name) const { return folder.host_path(name); }
};

void give_to_other_user(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), other_user, other_user), 0); }

TEST(SharedFolders, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  SKIP_UNLESS_ROOT();
  SharedFolder shared;
  test_support::TemporaryDirectory victim;
  victim.write("notes.txt", "mine");
  std::filesystem::create_symlink(victim.host_path("notes.txt").c_str(), shared.path("route.pdf").c_str());
  give_to_other_user(shared.path("route.pdf"));

  host::OpenedFile opened = host::open_for_writing(shared.path("route.pdf"), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_FALSE(opened.file);
  EXPECT_EQ(opened.outcome.error, EACCES);
  EXPECT_EQ(opened.outcome.refusal,
            shared.path("route.pdf") +
                " is a symbolic link of another user (user 61234) in a folder others may write; "
                "not followed");
  EXPECT_EQ(victim.read("notes.txt"), "mine");
  EXPECT_EQ(host::writing_refusal(shared.path("route.pdf")).refusal, opened.outcome.refusal);
}

// The kernel's protected_regular and protected_fifos, whatever they are set
// to: nothing of another user is opened, and O_TRUNC cuts nothing.
TEST(SharedFolders, AnotherUsersFileOrFifoInASharedFolderIsNotWritten) {
  SKIP_UNLESS_ROOT();
  SharedFolder shared;
  shared.folder.write("route.txt", "theirs");
  ::mkfifo(shared.path("route.fifo").c_str(), 0666);
  for (const std::string name : {"route.txt", "route.fifo"}) {
    give_to_other_user(shared.path(name));
    host::OpenedFile opened = host::open_for_writing(shared.path(name), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(opened.outcome.error, EACCES) << name;
    EXPECT_NE(opened.outcome.refusal.find("of another user (user 61234) in a folder others may write; not written"),
              std::string::npos)
        << opened.outcome.refusal;
  }
  EXPECT_EQ(shared.folder.read("route.txt"), "theirs");
}

// Followed and written: the user's own link, a link of the folder's owner,
// any link in a folder that others may not write.
TEST(SharedFolders, TrustedLinksAreFollowed) {
  SKIP_UNLESS_ROOT();
  struct Case {
    mode_t folder_mode;
    uid_t link_owner;
  } cases[] = {{01777, 0}, {0755, other_user}};
  for (const Case& each : cases) {
    test_support::TemporaryDirectory folder;
    test_support::TemporaryDirectory elsewhere;
    ::chmod(folder.path().c_str(), each.folder_mode);
    std::filesystem::create_symlink(elsewhere.host_path("out").c_str(), folder.host_path("link").c_str());
    ASSERT_EQ(::lchown(folder.host_path("link").c_str(), each.link_owner, each.link_owner), 0);
    host::OpenedFile opened = host::open_for_writing(folder.host_path("link"), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_TRUE(opened.outcome.ok()) << opened.outcome.refusal << " errno " << opened.outcome.error;
    EXPECT_EQ(host::write_all(opened.file.get(), "new"), 0);
    EXPECT_EQ(elsewhere.read("out"), "new");
  }
}

TEST(SharedFolders, TheUsersOwnLinkInTheirOwnFolderIsFollowed) {
  test_support::TemporaryDirectory folder;
  folder.write("target", "old");
  std::filesystem::create_symlink("target", folder.host_path("link").c_str());
  host::OpenedFile opened = host::open_for_writing(folder.host_path("link"), O_WRONLY | O_TRUNC, 0600);
  ASSERT_TRUE(opened.outcome.ok()) << opened.outcome.error;
  EXPECT_TRUE(opened.regular);
  EXPECT_EQ(host::write_all(opened.file.get(), "new"), 0);
  EXPECT_EQ(folder.read("target"), "new");
}

TEST(SharedFolders, AFifoWithoutAReaderFailsAtOnceInsteadOfBlocking) {
  test_support::TemporaryDirectory folder;
  ::mkfifo(folder.host_path("fifo").c_str(), 0600);
  host::OpenedFile opened = host::open_for_writing(folder.host_path("fifo"), O_WRONLY, 0600);
  EXPECT_EQ(opened.outcome.error, ENXIO);
}

}  // namespace
