// The resident copy's record of its last print jobs: when, how many bytes,
// to which printer and, for a job that failed, why. It is kept in memory,
// written after each job into "lasergraphy.jobs" beside the request socket,
// where `lasergraphy --status` reads it, and every failure goes with its
// reason to the system log.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "lasergraphy/simulated_pc.h"

namespace lasergraphy {

inline constexpr std::string_view job_record_file_name = "lasergraphy.jobs";
inline constexpr std::size_t kept_job_count = 10;

struct PrintJob {
  std::chrono::system_clock::time_point time{};
  std::size_t bytes = 0;
  std::string printer{};
  std::string failure{};  // why the job failed; empty when it printed
};

struct JobRecord {
  std::string file_path{};  // where the record is written; nowhere when empty
  std::string printer{};    // the DOS_LPT1 setting
  std::deque<PrintJob> last_jobs{};
};

// The job a print made, with the reasons the printer gave for a failure
// (taken from the printer messages).
PrintJob job_of_print(const PrintEnd& end, const std::string& printer);

// Keeps the job as the newest of the last ones, logs a failure and rewrites
// the record's file.
void note_job(JobRecord& record, PrintJob job);

// The printer and the last jobs, oldest first, as --status shows them.
std::string record_text(const JobRecord& record);
// Replaces the record's file with the record; false when it cannot.
bool write_record(const JobRecord& record);

}  // namespace lasergraphy
