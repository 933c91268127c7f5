// The user's print-screen requests, taken from the request socket (its
// place and checks are print_path's).
#pragma once

#include <sys/types.h>

#include <chrono>

namespace lasergraphy {

struct ResidentState;

// A sender has this long to send its whole request.
inline constexpr std::chrono::milliseconds request_time_limit{2000};
// Requests being received at once; a connection past them is dropped.
inline constexpr std::size_t largest_pending_requests = 8;

// Takes requests from several senders at once, each with its own time
// limit, so that a slow or idle sender holds up nobody else, and prints each
// good one on a thread of its own, so that a request during a print meets
// busy_flag and is dropped; each print that reached the printer is noted in
// the job record. A connection of another user than the owner is closed at
// once. Returns when the stop descriptor becomes readable (a signal
// descriptor for SIGTERM, say), which also ends a print under way as a
// failed job, or when the listening socket fails, after the print that runs
// has ended.
void serve_print_requests(ResidentState& program, int listening_socket, int stop_descriptor);

}  // namespace lasergraphy
