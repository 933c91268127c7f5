#include "print_path/page_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/environment.h"
#include "print_path/file_descriptor.h"
#include "print_path/page_render_module.h"
#include "print_path/printer_connection.h"

namespace print_path {
namespace {

using page_render::ExistingFile;
using page_render::PageFormat;

constexpr std::size_t feed_block_bytes = 64 * 1024;

std::string extension_of(PageFormat format) { return format == PageFormat::png ? ".png" : ".pdf"; }

// "print-2024-05-01-140322-1.pdf": the date and time of the job's start and
// the first counter from 1 whose name is free, so that the names sort in
// the order the jobs were printed.
std::filesystem::path new_job_path(const std::string& folder, PageFormat format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  for (int counter = 1;; ++counter) {
    const std::filesystem::path path = std::filesystem::path(folder) / ("print-" + std::string{stamp} + "-" +
                                                                        std::to_string(counter) + extension_of(format));
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      return path;
    }
  }
}

// A folder of the user's alone, for a job's PDF until it is piped.
std::filesystem::path make_private_folder(std::string& problem) {
  const std::string temporary = host::environment_variable("TMPDIR").value_or("");
  const std::string parent = temporary.empty() ? "/tmp" : temporary;
  std::string folder = parent + "/print-job-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    problem = "cannot make a folder for the job in " + parent + ": " + std::strerror(errno);
    return {};
  }
  return folder;
}

std::string skipped_commands_message(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " printer command" : " printer commands") +
         " not understood and skipped";
}

}  // namespace

PageJobs::PageJobs(const PrinterTarget& target, std::chrono::milliseconds write_deadline)
    : target_(target), write_deadline_(write_deadline), idle_timer_([this] { end_idle_jobs(); }) {}

PageJobs::~PageJobs() { finish(); }

bool PageJobs::write(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (finishing_) {
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  if (job_running_ && now - last_byte_ >= page_job_idle_end) {
    end_job();
  }
  if (!job_running_) {
    start_job();
  }
  last_byte_ = now;
  if (job_failed_) {
    return false;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  if (pending_.size() >= feed_block_bytes) {
    feed_pending();
  }
  return !job_failed_;
}

bool PageJobs::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  job_changed_.notify_all();
  if (idle_timer_.joinable()) {
    idle_timer_.join();
  }
  std::lock_guard lock(mutex_);
  if (job_running_) {
    end_job();
  }
  return !any_job_failed_;
}

// Runs on a thread of its own from the start to the finish.
void PageJobs::end_idle_jobs() {
  std::unique_lock lock(mutex_);
  while (!finishing_) {
    if (!job_running_) {
      job_changed_.wait(lock);
    } else if (std::chrono::steady_clock::now() >= last_byte_ + page_job_idle_end) {
      end_job();
    } else {
      job_changed_.wait_until(lock, last_byte_ + page_job_idle_end);
    }
  }
}

void PageJobs::start_job() {
  job_running_ = true;
  job_changed_.notify_all();
  std::filesystem::path path = target_.path;
  ExistingFile existing = ExistingFile::replaced;
  if (!target_.command.empty()) {
    std::string problem;
    piped_job_folder_ = make_private_folder(problem);
    if (piped_job_folder_.empty()) {
      return fail_job(problem);
    }
    path = piped_job_folder_ / "job.pdf";
    existing = ExistingFile::kept;
  } else if (is_folder_target(target_)) {
    path = new_job_path(target_.path, target_.page_format);
    existing = ExistingFile::kept;
  }
  std::string problem;
  renderers_ = page_render_module(problem);
  if (renderers_ == nullptr) {
    return fail_job(problem);
  }
  renderer_ = ModuleRenderer(renderers_->start(target_.page_format, path, existing), ModuleRendererEnd{renderers_});
  if (!renderers_->error(*renderer_).empty()) {
    fail_job(renderers_->error(*renderer_));
  }
}

void PageJobs::feed_pending() {
  renderers_->feed(*renderer_, pending_);
  pending_.clear();
  if (!renderers_->error(*renderer_).empty()) {
    fail_job(renderers_->error(*renderer_));
  }
}

void PageJobs::end_job() {
  if (!job_failed_) {
    feed_pending();
  }
  if (!job_failed_ && !renderers_->finish(*renderer_)) {
    fail_job(renderers_->error(*renderer_));
  }
  if (const std::uint64_t skipped = renderer_ ? renderers_->skipped_commands(*renderer_) : 0; skipped > 0) {
    note_printer_message("printer " + target_.setting + ": " + skipped_commands_message(skipped));
  }
  if (!job_failed_ && !piped_job_folder_.empty()) {
    pipe_to_command();
  }
  renderer_.reset();
  job_running_ = false;
  if (!piped_job_folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(piped_job_folder_, ignored);
    piped_job_folder_.clear();
  }
  pending_.clear();
  job_failed_ = false;
}

// The command gets the finished PDF on its standard input, as a print
// command of its own would; it reports its own failures.
void PageJobs::pipe_to_command() {
  const std::filesystem::path pdf = piped_job_folder_ / "job.pdf";
  const FileDescriptor file{::open(pdf.c_str(), O_RDONLY | O_CLOEXEC)};
  if (!file) {
    return fail_job("cannot read " + pdf.string() + ": " + std::strerror(errno));
  }
  const PrinterTarget command{PrinterKind::command, target_.setting, "", target_.command};
  PrinterConnection connection(command, write_deadline_);
  std::vector<std::uint8_t> block(feed_block_bytes);
  ssize_t count = 0;
  while ((count = ::read(file.get(), block.data(), block.size())) > 0) {
    if (!connection.write(std::span(block.data(), static_cast<std::size_t>(count)))) {
      break;
    }
  }
  if (count < 0) {
    fail_job("cannot read " + pdf.string() + ": " + std::strerror(errno));
  }
  if (!connection.finish()) {
    job_failed_ = true;
    any_job_failed_ = true;
  }
}

void PageJobs::fail_job(const std::string& reason) {
  if (!job_failed_) {
    note_printer_message("printer " + target_.setting + ": " + reason);
  }
  job_failed_ = true;
  any_job_failed_ = true;
  pending_.clear();
}

}  // namespace print_path
