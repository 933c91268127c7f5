#pragma once

// The user's print-screen requests arrive on a Unix stream socket that only
// this user can reach: "print-screen.socket" in $XDG_RUNTIME_DIR/lasergraphy/,
// or in /tmp/lasergraphy-UID/ when XDG_RUNTIME_DIR is not set.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "file_descriptor.h"
#include "print_request.h"

namespace lasergraphy {

struct ResidentState;

inline constexpr std::string_view request_socket_name = "print-screen.socket";
inline constexpr std::chrono::milliseconds request_time_limit{2000};

std::string request_directory_path(const char* runtime_directory, uid_t user);

struct HookedPrintScreen {
  FileDescriptor listening_socket{};
  std::string problem{};  // why there is no socket
};

// Listens on the socket in the directory, which is created private to the
// user when missing and refused when anyone else could reach it. A copy
// started later takes the socket's name over from the one before.
HookedPrintScreen hook_print_screen_in(const std::string& directory);
HookedPrintScreen hook_print_screen();

// Reads one request from a connection, refusing one from another user than
// the owner and one not complete within the time limit.
std::variant<ScreenSnapshot, RequestRefusal> receive_print_request(int connection, uid_t owner,
                                                                   std::chrono::milliseconds time_limit);

// Takes requests one after the other and prints each good one on a thread of
// its own, so that a request during a print meets busy_flag and is dropped.
// Returns only when the listening socket fails.
void serve_print_requests(ResidentState& program, int listening_socket);

}  // namespace lasergraphy
