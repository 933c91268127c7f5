#include "lasergraphy/resident_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "print_path/request_socket.h"

namespace lasergraphy {
namespace {

// Longer than a print that the copy lets end first may take to fail.
constexpr std::chrono::milliseconds stop_wait{15000};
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
}

int stop_resident_copy(const std::string& directory) {
  if (const std::string problem = print_path::private_directory_problem(directory); !problem.empty()) {
    std::fprintf(stderr, "lasergraphy: no copy is installed (%s)\n", problem.c_str());
    return EXIT_FAILURE;
  }
  const std::string path = process_id_path(directory);
  const print_path::FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  const pid_t copy = file ? read_process_id(file.get()) : -1;
  if (!file || !lock_is_held(file.get()) || copy < 0) {
    std::fprintf(stderr, "lasergraphy: no copy is installed\n");
    return EXIT_FAILURE;
  }
  if (::kill(copy, SIGTERM) != 0) {
    std::fprintf(stderr, "lasergraphy: cannot stop process %d: %s\n", copy, std::strerror(errno));
    return EXIT_FAILURE;
  }
  // The copy holds the lock until it exits.
  const auto deadline = std::chrono::steady_clock::now() + stop_wait;
  while (lock_is_held(file.get())) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "lasergraphy: process %d has not ended yet\n", copy);
      return EXIT_FAILURE;
    }
    std::this_thread::sleep_for(stop_poll);
  }
  std::printf("lasergraphy: stopped\n");
  return EXIT_SUCCESS;
}

}  // namespace lasergraphy
