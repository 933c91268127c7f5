#include "host/write_permission.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/tests/other_users.h"
#include "tests/support/temporary_directory.h"

namespace {

using host_tests::other_group;
using host_tests::other_user;
using host_tests::run_as;
using host_tests::shared_group;

TEST(WriteAccess, AFileThatIsNotThereIsNotReadOnly) {
  test_support::TemporaryDirectory folder;
  EXPECT_EQ(host::write_access(folder.host_path("missing")), ENOENT);
  EXPECT_FALSE(host::is_read_only(folder.host_path("missing")));
}

// For the superuser the kernel would open it; the DOS attribute says no.
TEST(WriteAccess, AFileWithoutWriteBitsIsReadOnlyForEveryone) {
  test_support::TemporaryDirectory folder;
  folder.write("kept", "x");
  ::chmod(folder.host_path("kept").c_str(), 0444);
  EXPECT_TRUE(host::is_read_only(folder.host_path("kept")));
  EXPECT_EQ(host::write_access(folder.host_path("kept")), EACCES);
}

// The answer of each class of the permission bits, a supplementary group
// included, for a user who is not the file's owner.
TEST(WriteAccess, FollowsThePermissionBitsWithEveryGroupOfTheUser) {
  SKIP_UNLESS_ROOT();
  test_support::TemporaryDirectory folder;
  ::chmod(folder.path().c_str(), 0755);
  struct Case {
    mode_t mode;
    uid_t owner;
    gid_t group;
    bool read_only;
  } cases[] = {
      {0644, other_user, 0, false},  {0444, other_user, 0, true}, {0664, 0, shared_group, false},
      {0644, 0, shared_group, true}, {0646, 0, 0, false},         {0640, 0, 0, true},
  };
  for (const Case& each : cases) {
    folder.write("file", "x");
    const std::string path = folder.host_path("file");
    ASSERT_EQ(::chown(path.c_str(), each.owner, each.group), 0);
    ::chmod(path.c_str(), each.mode);
    const int answer =
        run_as(other_user, other_group, {other_group, shared_group}, [&] { return host::is_read_only(path) ? 1 : 0; });
    EXPECT_EQ(answer, each.read_only ? 1 : 0)
        << "mode " << std::oct << each.mode << " group " << std::dec << each.group;
    ::unlink(path.c_str());
  }
}

}  // namespace
