#include "lasergraphy/resident_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temporary_directory.h"

namespace lasergraphy {
namespace {

TEST(ResidentCopyTest, SecondClaimFindsTheCopyInstalled) {
  test_support::TemporaryDirectory directory;
  ClaimedCopy first = claim_resident_copy(directory.path());
  ASSERT_TRUE(first.process_id_file) << first.problem;
  EXPECT_TRUE(write_process_id(first.process_id_file.get(), 4242));
  EXPECT_EQ(directory.read("lasergraphy.pid"), "4242\n");
  const ClaimedCopy second = claim_resident_copy(directory.path());
  EXPECT_TRUE(second.already_installed);
  EXPECT_FALSE(second.process_id_file);
  first.process_id_file.reset();
  EXPECT_TRUE(claim_resident_copy(directory.path()).process_id_file) << "a copy that has ended leaves the place free";
}

TEST(ResidentCopyTest, StopWithoutACopySaysSoAndFails) {
  test_support::TemporaryDirectory directory;
  ::chmod(directory.path().c_str(), 0700);
  EXPECT_EQ(stop_resident_copy(directory.path()), EXIT_FAILURE);
  directory.write("lasergraphy.pid", "1\n");  // left behind, nobody holds it
  EXPECT_EQ(stop_resident_copy(directory.path()), EXIT_FAILURE);
}

}  // namespace
}  // namespace lasergraphy
