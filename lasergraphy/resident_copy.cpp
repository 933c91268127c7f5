#include "lasergraphy/resident_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "lasergraphy/job_record.h"
#include "print_path/request_socket.h"

namespace lasergraphy {
namespace {

// The copy ends a print under way at once, so it is gone well within this.
constexpr std::chrono::milliseconds stop_wait{1000};
constexpr std::chrono::milliseconds stop_poll{20};

std::string process_id_path(const std::string& directory) {
  return directory + "/" + std::string{print_path::process_id_file_name};
}

bool lock_is_held(int file) {
  if (::flock(file, LOCK_SH | LOCK_NB) == 0) {
    ::flock(file, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

pid_t read_process_id(int file) {
  char text[32] = {};
  const ssize_t count = ::pread(file, text, sizeof text - 1, 0);
  if (count <= 0) {
    return -1;
  }
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return value > 1 && (*end == '\n' || *end == '\0') ? static_cast<pid_t>(value) : -1;
}

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(file), {}};
}

struct InstalledCopy {
  print_path::FileDescriptor process_id_file{};  // its lock is held while the copy lives
  pid_t process = -1;
  std::string problem{};  // why no copy is installed
};

// The copy that holds the lock on the folder's process id file.
InstalledCopy find_installed_copy(const std::string& directory) {
  if (std::string problem = print_path::private_directory_problem(directory); !problem.empty()) {
    return {{}, -1, "no copy is installed (" + problem + ")"};
  }
  print_path::FileDescriptor file{::open(process_id_path(directory).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  const pid_t process = file && lock_is_held(file.get()) ? read_process_id(file.get()) : -1;
  if (process < 0) {
    return {{}, -1, "no copy is installed"};
  }
  return {std::move(file), process, ""};
}

}  // namespace

ClaimedCopy claim_resident_copy(const std::string& directory) {
  const std::string path = process_id_path(directory);
  print_path::FileDescriptor file{::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)};
  if (!file) {
    return {{}, false, "cannot open " + path + ": " + std::strerror(errno)};
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return {{}, true, ""};
    }
    return {{}, false, "cannot lock " + path + ": " + std::strerror(errno)};
  }
  return {std::move(file), false, ""};
}

bool write_process_id(int process_id_file, pid_t copy) {
  const std::string text = std::to_string(copy) + "\n";
  return ::ftruncate(process_id_file, 0) == 0 &&
         ::pwrite(process_id_file, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

void remove_resident_files(const std::string& directory) {
  ::unlink((directory + "/" + std::string{print_path::request_socket_name}).c_str());
  ::unlink(process_id_path(directory).c_str());
  ::unlink((directory + "/" + std::string{job_record_file_name}).c_str());
}

int stop_resident_copy(const std::string& directory) {
  const InstalledCopy installed = find_installed_copy(directory);
  if (installed.process < 0) {
    std::fprintf(stderr, "lasergraphy: %s\n", installed.problem.c_str());
    return EXIT_FAILURE;
  }
  const pid_t copy = installed.process;
  if (::kill(copy, SIGTERM) != 0) {
    std::fprintf(stderr, "lasergraphy: cannot stop process %d: %s\n", copy, std::strerror(errno));
    return EXIT_FAILURE;
  }
  // The copy holds the lock until it exits.
  const auto deadline = std::chrono::steady_clock::now() + stop_wait;
  while (lock_is_held(installed.process_id_file.get())) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "lasergraphy: process %d has not ended yet\n", copy);
      return EXIT_FAILURE;
    }
    std::this_thread::sleep_for(stop_poll);
  }
  std::printf("lasergraphy: stopped\n");
  return EXIT_SUCCESS;
}

int show_resident_status(const std::string& directory) {
  const InstalledCopy installed = find_installed_copy(directory);
  if (installed.process < 0) {
    std::printf("lasergraphy: %s\n", installed.problem.c_str());
    return EXIT_FAILURE;
  }
  std::printf("lasergraphy: a copy is installed, process %d\n%s", installed.process,
              file_text(directory + "/" + std::string{job_record_file_name}).c_str());
  return EXIT_SUCCESS;
}

}  // namespace lasergraphy
