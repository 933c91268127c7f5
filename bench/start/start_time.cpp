// Times each program's start in a terminal of 80 x 25, from the start to
// the last byte of its first screen (what it writes before it stays quiet
// for a fifth of a second), the best of the runs, beside less showing a
// text file in the same terminal, the baseline to meet within 1.25 times.
// Each program starts in a folder that holds only zor's road network.
//   start_time [REPEATS [PROGRAM...]]
// Without programs, the ones of this build are timed.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds quiet_end{200};
constexpr std::chrono::seconds longest_start{5};

[[noreturn]] void run_in_terminal(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  ::setenv("TERM", "xterm", 1);
  if (::chdir(folder.c_str()) == 0) {
    ::execv(arguments[0], arguments.data());
  }
  std::_Exit(127);
}

// Nothing when the program showed nothing.
double seconds_to_first_screen(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("start_time: forkpty");
    std::exit(1);
  }
  if (child == 0) {
    run_in_terminal(command, folder);
  }
  Clock::time_point last_byte{};
  pollfd output{terminal, POLLIN, 0};
  while (Clock::now() - start < longest_start) {
    const bool seen = last_byte != Clock::time_point{};
    const int waited = ::poll(&output, 1, seen ? static_cast<int>(quiet_end.count()) : 100);
    if (waited == 0 && seen) {
      break;
    }
    char bytes[4096];
    if (waited > 0 && ::read(terminal, bytes, sizeof bytes) > 0) {
      last_byte = Clock::now();
    } else if (waited > 0) {
      break;  // the program ended
    }
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(terminal);
  if (last_byte == Clock::time_point{}) {
    std::fprintf(stderr, "start_time: %s showed nothing\n", command[0].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(last_byte - start).count();
}

double best_start(const std::vector<std::string>& command, const std::filesystem::path& folder, int repeats) {
  double best = std::numeric_limits<double>::max();
  for (int repeat = 0; repeat < repeats; ++repeat) {
    best = std::min(best, seconds_to_first_screen(command, folder));
  }
  return best;
}

}  // namespace

int main(int count, char** values) {
  const int repeats = count > 1 ? std::max(1, std::atoi(values[1])) : 20;
  std::vector<std::string> programs(values + std::min(count, 2), values + count);
  if (programs.empty()) {
    programs = {ZOR_PROGRAM, KALMO_PROGRAM, QUILLDEX_PROGRAM};
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("start-time-" + std::to_string(::getpid()));
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(ZOR_NETWORK, folder / "ZOR.DAT");
  const double less_seconds = best_start({"/usr/bin/less", TEXT_FILE}, folder, repeats);
  std::printf("first screen in a terminal, best of %d runs\n", repeats);
  std::printf("  %-50s %10s %10s %8s\n", "", "measured", "less", "ratio");
  for (const std::string& program : programs) {
    const double seconds = best_start({program}, folder, repeats);
    std::printf("  %-50s %8.2f ms %7.2f ms %8.2f  at most 1.25\n", program.c_str(), seconds * 1000, less_seconds * 1000,
                seconds / less_seconds);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
