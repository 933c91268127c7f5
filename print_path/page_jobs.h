#pragma once

// The pdf: and png: printers: each print job's bytes are turned into pages
// by the page renderer, into a file (replaced whole), a new file in a folder
// or, as a PDF, piped to a command once the job is complete. A job ends when
// the connection finishes, or after a second without bytes, so that a
// program which keeps the printer open still gets a file for each job.
// Failures and the count of printer commands a job skipped go to the
// printer messages.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "page_render/module_interface.h"
#include "print_path/printer_setting.h"

namespace print_path {

inline constexpr std::chrono::milliseconds page_job_idle_end{1000};

// A renderer is made and ended by the module it comes from.
struct ModuleRendererEnd {
  const page_render::ModuleInterface* module = nullptr;
  void operator()(page_render::PageRenderer* renderer) const { module->end(renderer); }
};
using ModuleRenderer = std::unique_ptr<page_render::PageRenderer, ModuleRendererEnd>;

class PageJobs {
 public:
  // `write_deadline` bounds a command that a finished job is piped to.
  PageJobs(const PrinterTarget& target, std::chrono::milliseconds write_deadline);
  PageJobs(const PageJobs&) = delete;
  PageJobs& operator=(const PageJobs&) = delete;
  ~PageJobs();

  // False while the current job has failed: its bytes are lost.
  bool write(std::span<const std::uint8_t> bytes);
  // Ends the last job. True when every job was delivered.
  bool finish();

 private:
  void end_idle_jobs();
  void start_job();
  void feed_pending();
  void end_job();
  void pipe_to_command();
  void fail_job(const std::string& reason);

  PrinterTarget target_{};
  std::chrono::milliseconds write_deadline_{};
  std::mutex mutex_{};
  std::condition_variable job_changed_{};
  bool job_running_ = false;
  const page_render::ModuleInterface* renderers_ = nullptr;  // loaded at the first job
  ModuleRenderer renderer_{};                                // none when the job could not start
  std::filesystem::path piped_job_folder_{};                 // a piped job's private folder
  std::vector<std::uint8_t> pending_{};
  std::chrono::steady_clock::time_point last_byte_{};
  bool job_failed_ = false;
  bool any_job_failed_ = false;
  bool finishing_ = false;
  std::thread idle_timer_{};
};

}  // namespace print_path
