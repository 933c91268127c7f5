#include "print_path/printer_waits.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "print_path/file_descriptor.h"

namespace print_path {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pipe whose reading end never becomes readable while the test holds the
// writing end.
class PrinterWaitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    quiet.reset(ends[0]);
    writer.reset(ends[1]);
  }
  void TearDown() override { resume_printing(); }

  FileDescriptor quiet;
  FileDescriptor writer;
};

TEST_F(PrinterWaitsTest, AWaitEndsAtItsDeadline) {
  const auto started = Clock::now();
  EXPECT_EQ(wait_for(quiet.get(), POLLIN, started + 50ms), WaitEnd::timed_out);
  EXPECT_GE(Clock::now() - started, 45ms);
  ASSERT_EQ(::write(writer.get(), "x", 1), 1);
  EXPECT_EQ(wait_for(quiet.get(), POLLIN, Clock::now() + 10s), WaitEnd::ready);
}

TEST_F(PrinterWaitsTest, StoppedPrintingEndsEveryWaitAtOnceUntilItResumes) {
  stop_printing();
  const auto started = Clock::now();
  EXPECT_EQ(wait_for(quiet.get(), POLLIN, started + 10s), WaitEnd::stopped);
  EXPECT_EQ(look_up_host("localhost", "9100", started + 10s).problem, stopped_print_reason);
  EXPECT_LT(Clock::now() - started, 1s);
  resume_printing();
  EXPECT_FALSE(printing_stopped());
  EXPECT_EQ(wait_for(quiet.get(), POLLIN, Clock::now() + 20ms), WaitEnd::timed_out);
}

TEST_F(PrinterWaitsTest, LookupGivesTheAddressesOrWhyNot) {
  const HostAddresses found = look_up_host("127.0.0.1", "9100", Clock::now() + 5s);
  ASSERT_TRUE(found.addresses) << found.problem;
  EXPECT_EQ(found.addresses->ai_socktype, SOCK_STREAM);
  const HostAddresses missing = look_up_host("no-such-host.invalid", "9100", Clock::now() + 5s);
  EXPECT_FALSE(missing.addresses);
  EXPECT_TRUE(missing.problem.starts_with("unknown host no-such-host.invalid")) << missing.problem;
}

}  // namespace
}  // namespace print_path
