#include "lasergraphy/job_record.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "print_path/printer_connection.h"

namespace lasergraphy {
namespace {

std::string local_time_text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The printer messages name the printer first; the record names it apart.
std::string failure_reasons(const std::string& printer) {
  const std::string own_prefix = "printer " + printer + ": ";
  std::string reasons;
  for (std::string line : print_path::take_printer_messages()) {
    if (line.starts_with(own_prefix)) {
      line.erase(0, own_prefix.size());
    }
    reasons += (reasons.empty() ? "" : "; ") + line;
  }
  return reasons.empty() ? "the printer took the job but did not end it well" : reasons;
}

std::string job_line(const PrintJob& job) {
  std::string line = "  " + local_time_text(job.time) + "  " + std::to_string(job.bytes) + " bytes  ";
  return line + (job.failure.empty() ? "printed" : "FAILED: " + job.failure) + "\n";
}

}  // namespace

PrintJob job_of_print(const PrintEnd& end, const std::string& printer) {
  PrintJob job{std::chrono::system_clock::now(), end.bytes, printer, ""};
  if (end.delivered) {
    print_path::take_printer_messages();  // a command's words on a job that went well
  } else {
    job.failure = failure_reasons(printer);
  }
  return job;
}

void note_job(JobRecord& record, PrintJob job) {
  if (!job.failure.empty()) {
    ::syslog(LOG_USER | LOG_ERR, "print of %zu bytes to the printer %s failed: %s", job.bytes, job.printer.c_str(),
             job.failure.c_str());
  }
  record.last_jobs.push_back(std::move(job));
  if (record.last_jobs.size() > kept_job_count) {
    record.last_jobs.pop_front();
  }
  write_record(record);
}

std::string record_text(const JobRecord& record) {
  std::string text = "printer: " + record.printer + "\n";
  if (record.last_jobs.empty()) {
    return text + "last jobs: none yet\n";
  }
  text += "last jobs, oldest first:\n";
  for (const PrintJob& job : record.last_jobs) {
    text += job_line(job);
  }
  return text;
}

// Written whole under another name and renamed, so that a reader never
// meets half a record.
bool write_record(const JobRecord& record) {
  if (record.file_path.empty()) {
    return false;
  }
  const std::string fresh_path = record.file_path + "." + std::to_string(::getpid());
  {
    std::ofstream file(fresh_path, std::ios::binary | std::ios::trunc);
    file << record_text(record);
    if (!file.flush()) {
      std::remove(fresh_path.c_str());
      return false;
    }
  }
  return std::rename(fresh_path.c_str(), record.file_path.c_str()) == 0;
}

}  // namespace lasergraphy
