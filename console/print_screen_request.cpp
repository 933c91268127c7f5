// The Print Screen key: the screen goes to the resident print-screen handler
// as a request carrying what a PC's handler would read, the BIOS data area
// and the text memory. Without a handler nothing happens.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/host_files.h"
#include "console/stream_backends.h"

namespace dos {
namespace {

constexpr std::size_t bios_area_bytes = 256;
constexpr std::size_t colour_text_offset = 0x8000;  // 0xB800:0 inside segment 0xB000
constexpr std::uint16_t first_printer_port = 0x378;

void put_word(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void put_long(std::string& bytes, std::size_t offset, std::uint32_t value) {
  put_word(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  put_word(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::string handler_socket_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string directory = runtime != nullptr && *runtime != '\0'
                              ? std::string(runtime) + "/lasergraphy"
                              : "/tmp/lasergraphy-" + std::to_string(::getuid());
  return directory + "/print-screen.socket";
}

}  // namespace

std::string encode_print_screen_request(const ScreenImage& screen) {
  constexpr std::size_t header_bytes = 8;
  std::size_t text_bytes = colour_text_offset + screen.cells.size();
  std::string request(header_bytes + bios_area_bytes + 8 + text_bytes, '\0');
  request.replace(0, 4, "LGPS");
  put_word(request, 4, 1);  // version
  std::size_t bios = header_bytes;
  put_word(request, bios + 0x08, first_printer_port);
  request[bios + 0x49] = 3;  // video mode: 80 x 25 colour text
  put_word(request, bios + 0x4A, screen_columns);
  request[bios + 0x84] = screen_rows - 1;
  put_word(request, bios + 0x4E, 0);  // page offset
  std::size_t lengths = bios + bios_area_bytes;
  put_long(request, lengths, static_cast<std::uint32_t>(text_bytes));
  put_long(request, lengths + 4, 0);  // no graphics planes
  request.replace(lengths + 8 + colour_text_offset, screen.cells.size(),
                  reinterpret_cast<const char*>(screen.cells.data()), screen.cells.size());
  return request;
}

void send_print_screen_request(const ScreenImage& screen) {
  int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = handler_socket_path();
  if (path.size() < sizeof address.sun_path) {
    path.copy(address.sun_path, path.size());
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      timeval limit{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      std::string request = encode_print_screen_request(screen);
      ::send(connection, request.data(), request.size(), MSG_NOSIGNAL);
      ::shutdown(connection, SHUT_WR);
    }
  }
  ::close(connection);
}

}  // namespace dos
