#pragma once

// The waits of the print path: for a printer to take bytes, for a
// connection to be made, for a host name to be looked up. Each ends by its
// deadline, and all of them end at once when the program stops printing
// (the resident copy being told to end while a print waits).

#include <netdb.h>

#include <chrono>
#include <memory>
#include <string>

namespace print_path {

using Deadline = std::chrono::steady_clock::time_point;

// Why a print that was waiting when printing stopped failed.
inline constexpr const char* stopped_print_reason = "the print was stopped";

// Makes every printer wait of the process, now and until printing resumes,
// end as stopped.
void stop_printing();
void resume_printing();
bool printing_stopped();

enum class WaitEnd { ready, timed_out, stopped };

// Waits until the descriptor shows one of the poll events.
WaitEnd wait_for(int descriptor, short events, Deadline deadline);

struct HostAddresses {
  std::shared_ptr<addrinfo> addresses{};  // none when the lookup failed
  std::string problem{};                  // why there are none
};

// The stream addresses of the host and port. A lookup that takes past the
// deadline is given up: it finishes on its own and its answer is dropped.
HostAddresses look_up_host(const std::string& host, const std::string& port, Deadline deadline);

}  // namespace print_path
