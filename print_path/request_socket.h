#pragma once

// The place where a user's print-screen requests meet the user's resident
// handler: "print-screen.socket" in $XDG_RUNTIME_DIR/lasergraphy/, or in
// /tmp/lasergraphy-UID/ when XDG_RUNTIME_DIR is not set. The folder must be
// a real folder of the user's, mode 0700; the handler's process id is kept
// beside the socket in "lasergraphy.pid".

#include <sys/types.h>

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "print_path/file_descriptor.h"
#include "print_path/print_request.h"

namespace print_path {

inline constexpr std::string_view request_socket_name = "print-screen.socket";
inline constexpr std::string_view process_id_file_name = "lasergraphy.pid";
// Connecting and sending a request together take at most this long.
inline constexpr std::chrono::milliseconds send_time_limit{50};

std::string request_directory_path(const char* runtime_directory, uid_t user);
// From XDG_RUNTIME_DIR and the effective user.
std::string request_directory_path();

// Why the folder is no place for the user's requests (missing, not a
// folder, a link, another user's, reachable by others); empty when it is.
std::string private_directory_problem(const std::string& directory);
// Makes the folder when missing, then checks it.
std::string prepare_private_directory(const std::string& directory);

enum class SendOutcome {
  sent,
  no_handler,        // no socket, or nobody listens
  unsafe_place,      // the folder fails its checks: nothing is sent
  foreign_listener,  // the socket's listener is another user: nothing is sent
  not_taken,         // the handler's queue is full, or it did not take it in time
};

// Hands the request to the handler listening in the folder, without ever
// waiting longer than the time limit.
SendOutcome send_print_request(const std::string& directory, std::span<const std::uint8_t> request,
                               std::chrono::milliseconds time_limit = send_time_limit);

struct Listener {
  FileDescriptor socket{};
  std::string problem{};  // why there is no socket
};

// Listens on the socket in the folder, which is made private to the user when
// missing and refused when it fails its checks. The socket is made under a
// name of its own and renamed over the request socket's name, so that the
// name always leads to a listening handler.
Listener listen_for_requests(const std::string& directory);

bool peer_is(int connection, uid_t user);

enum class ReadProgress { needs_more, complete, refused };

// Reads what a connection holds now, without waiting, into the reader:
// complete when the sender has ended its request.
ReadProgress read_available(int connection, RequestReader& reader);

}  // namespace print_path
