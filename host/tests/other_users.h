// Users other than the one running the tests, for the cases that need one:
// the superuser gives files to a made-up user ID and runs code as one; for
// anyone else those cases are skipped, with the reason.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace host_tests {

inline constexpr uid_t other_user = 61234;
inline constexpr gid_t other_group = 61234;
inline constexpr gid_t shared_group = 61235;

#define SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user"

// Runs `work` in a child process as `user` with `group` and the
// supplementary `groups`; yields what `work` returns (0 to 255).
inline int run_as(uid_t user, gid_t group, std::vector<gid_t> groups, const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(user, user, user) != 0) {
      ::_exit(255);
    }
    ::_exit(work());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

}  // namespace host_tests
