#include "lasergraphy/job_record.h"

#include <gtest/gtest.h>

#include "print_path/printer_connection.h"
#include "tests/support/temporary_directory.h"

namespace lasergraphy {
namespace {

// The last ten jobs are kept, oldest first, and each rewrite of the file
// shows them with their sizes and, for a failure, its reason.
TEST(JobRecordTest, KeepsTheLastTenJobsInItsFile) {
  test_support::TemporaryDirectory folder;
  JobRecord record{folder.host_path("lasergraphy.jobs"), "tcp:printer:9100", {}};
  ASSERT_TRUE(write_record(record));
  EXPECT_EQ(folder.read("lasergraphy.jobs"), "printer: tcp:printer:9100\nlast jobs: none yet\n");
  for (std::size_t job = 1; job <= kept_job_count + 2; ++job) {
    note_job(record, {std::chrono::system_clock::now(), job, record.printer, job % 2 == 0 ? "" : "no answer in time"});
  }
  ASSERT_EQ(record.last_jobs.size(), kept_job_count);
  EXPECT_EQ(record.last_jobs.front().bytes, 3u);
  const std::string text = folder.read("lasergraphy.jobs");
  EXPECT_TRUE(text.starts_with("printer: tcp:printer:9100\nlast jobs, oldest first:\n")) << text;
  EXPECT_NE(text.find("  3 bytes  FAILED: no answer in time\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  12 bytes  printed\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("  2 bytes  "), std::string::npos) << text;
}

// The reasons come from the printer messages, without the printer's name
// that the record shows apart; a job that went well leaves none behind.
TEST(JobRecordTest, AFailedPrintTakesItsReasonsFromThePrinterMessages) {
  print_path::take_printer_messages();
  print_path::note_printer_message("printer /gone/screens.prn: no such folder /gone");
  const PrintJob failed = job_of_print({true, false, 0}, "/gone/screens.prn");
  EXPECT_EQ(failed.failure, "no such folder /gone");
  print_path::note_printer_message("printer |lp: request id is office-42");
  const PrintJob printed = job_of_print({true, true, 2051}, "|lp");
  EXPECT_EQ(printed.failure, "");
  EXPECT_EQ(printed.bytes, 2051u);
  EXPECT_TRUE(print_path::take_printer_messages().empty());
}

}  // namespace
}  // namespace lasergraphy
