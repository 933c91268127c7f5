// Any bytes as they arrive on a connection of the request socket, cut into
// pieces: the first byte of each piece gives the piece's length. Once the
// sender has closed, the reader comes to an end; it ends with a snapshot
// exactly when the whole stream decodes to one, and a stream past the
// largest request never makes it hold more than that.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "print_path/request_socket.h"

namespace {

using fuzzing::require;
using print_path::ReadProgress;

// Bytes of one piece for each value of its length byte: up to 16 KiB, so a
// piece always fits a socket's buffer.
constexpr std::size_t piece_unit = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int ends[2] = {-1, -1};
  require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "a socket pair");
  const print_path::FileDescriptor handler_end{ends[0]};
  print_path::FileDescriptor sender_end{ends[1]};
  print_path::RequestReader reader;
  std::vector<std::uint8_t> stream;
  ReadProgress progress = ReadProgress::needs_more;
  std::span input(data, size);
  while (!input.empty() && progress == ReadProgress::needs_more) {
    const std::size_t piece = std::min<std::size_t>(input.size() - 1, (input[0] + 1) * piece_unit);
    const auto bytes = input.subspan(1, piece);
    input = input.subspan(1 + piece);
    require(::send(sender_end.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()),
            "the piece fits the socket");
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    progress = print_path::read_available(handler_end.get(), reader);
  }
  sender_end.reset();
  // As the server does: wait until the connection has something to say,
  // then read. The end of a closed sender always comes; how many reads it
  // takes to arrive is the kernel's business.
  while (progress == ReadProgress::needs_more) {
    pollfd readable{handler_end.get(), POLLIN, 0};
    require(::poll(&readable, 1, -1) == 1 || errno == EINTR, "the connection can be watched");
    progress = print_path::read_available(handler_end.get(), reader);
  }
  require(reader.bytes_taken() <= print_path::largest_request_bytes + 1, "the reader holds no more than a request");
  const bool read_whole = std::holds_alternative<print_path::ScreenSnapshot>(reader.finish());
  const bool decoded_whole =
      std::holds_alternative<print_path::ScreenSnapshot>(print_path::decode_print_request(stream));
  if (progress == ReadProgress::complete) {
    require(read_whole == decoded_whole, "pieces decode as the whole");
  }
  if (progress == ReadProgress::refused) {
    require(!read_whole, "a refused request gives no snapshot");
  }
  return 0;
}
