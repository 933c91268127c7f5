// Any bytes as what several senders do at once on the resident's request
// socket, one step a byte: open a connection (at most 12 at once), send a
// piece of bytes or a whole good text-screen request on one, or end one
// (shut its sending side and wait for the handler to close it). At the end
// every connection left is ended. The handler serves them all from its
// pending list, with a deadline each, dropping those past its eight and the
// requests that come during a print:
// - every connection, once its sender has ended it, is closed by the handler;
// - it prints no more screens than good requests were sent, and at least
//   one when one was, no more than eight connections were open at once and
//   no deadline can have passed.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_files.h"
#include "lasergraphy/request_server.h"
#include "lasergraphy/resident.h"
#include "print_path/file_descriptor.h"
#include "print_path/print_request.h"
#include "print_path/request_socket.h"
#include "tests/support/unix_socket.h"

namespace {

using fuzzing::require;
using print_path::FileDescriptor;

constexpr std::size_t most_open_connections = 12;

// One handler serves the whole fuzzing process; its printer counts prints.
struct Handler {
  std::string socket_path;
  lasergraphy::ResidentState program;
  std::atomic<int> prints{0};
};

Handler& handler() {
  static Handler* const running = [] {
    auto* started = new Handler;
    const std::string folder = (fuzzing::scratch_directory() / "requests").string();
    print_path::Listener listener = print_path::listen_for_requests(folder);
    require(static_cast<bool>(listener.socket), "the handler listens");
    started->socket_path = folder + "/" + std::string{print_path::request_socket_name};
    started->program.machine.printer.target = {
        .open =
            [started] {
              ++started->prints;
              return true;
            },
        .write_byte = [](std::uint8_t) { return true; },
        .close = [] { return true; },
    };
    // Never stopped: the stop descriptor is a pipe nobody writes.
    int never[2];
    require(::pipe(never) == 0, "a stop descriptor");
    std::thread([started, socket = listener.socket.release(), stop = never[0]] {
      lasergraphy::serve_print_requests(started->program, socket, stop);
    }).detach();
    return started;
  }();
  return *running;
}

std::vector<std::uint8_t> good_request(std::uint8_t mode_choice) {
  print_path::ScreenSnapshot screen;
  screen.bios_data_area[print_path::bios_offset::printer_port] = 0x78;
  screen.bios_data_area[print_path::bios_offset::printer_port + 1] = 0x03;
  screen.bios_data_area[print_path::bios_offset::video_mode] = mode_choice % 2 == 0 ? 3 : 7;
  screen.bios_data_area[print_path::bios_offset::columns] = 80;
  return print_path::encode_print_request(screen);
}

struct Sender {
  FileDescriptor connection{};
  std::vector<std::uint8_t> sent{};
  bool whole = true;  // every byte went out
};

FileDescriptor connect_to_handler() {
  FileDescriptor connection = test_support::connect_to_unix_socket(handler().socket_path);
  require(static_cast<bool>(connection), "the handler takes connections");
  return connection;
}

// A request the handler has refused may be closed before it is all sent.
void send_bytes(Sender& sender, std::span<const std::uint8_t> bytes) {
  sender.sent.insert(sender.sent.end(), bytes.begin(), bytes.end());
  while (!bytes.empty()) {
    const ssize_t count = ::send(sender.connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      sender.whole = false;
      return;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

// True when the whole of a good request went out.
bool end_sender(Sender& sender) {
  ::shutdown(sender.connection.get(), SHUT_WR);
  while (true) {
    pollfd readable{sender.connection.get(), POLLIN, 0};
    require(::poll(&readable, 1, -1) == 1 || errno == EINTR, "the connection can be watched");
    char byte = 0;
    const ssize_t count = ::recv(sender.connection.get(), &byte, 1, 0);
    require(count <= 0, "the handler answers nothing");
    if (count == 0 || errno != EINTR) {
      break;
    }
  }
  const bool good =
      sender.whole && std::holds_alternative<print_path::ScreenSnapshot>(print_path::decode_print_request(sender.sent));
  sender.connection.reset();
  return good;
}

// The handler has done with the last request once it has closed a later
// connection; then the print that request started runs out.
void wait_until_idle() {
  Sender barrier{connect_to_handler()};
  end_sender(barrier);
  while (handler().program.busy_flag.load() != 0) {
    std::this_thread::yield();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Handler& resident = handler();
  const int prints_before = resident.prints.load();
  std::vector<Sender> senders;
  std::size_t most_open = 0;
  int good_requests = 0;
  const auto started = std::chrono::steady_clock::now();
  std::span input(data, size);
  const auto next_byte = [&input]() -> std::uint8_t {
    if (input.empty()) {
      return 0;
    }
    const std::uint8_t byte = input[0];
    input = input.subspan(1);
    return byte;
  };
  while (!input.empty()) {
    const std::uint8_t step = next_byte();
    if (step % 4 == 0 || senders.empty()) {
      if (senders.size() < most_open_connections) {
        senders.push_back({connect_to_handler()});
      }
      most_open = std::max(most_open, senders.size());
      continue;
    }
    const std::size_t which = next_byte() % senders.size();
    Sender& sender = senders[which];
    if (step % 4 == 1) {
      const std::size_t length = std::min<std::size_t>(next_byte(), input.size());
      send_bytes(sender, input.first(length));
      input = input.subspan(length);
    } else if (step % 4 == 2) {
      send_bytes(sender, good_request(next_byte()));
    } else {
      good_requests += end_sender(sender);
      senders.erase(senders.begin() + static_cast<std::ptrdiff_t>(which));
    }
  }
  for (Sender& sender : senders) {
    good_requests += end_sender(sender);
  }
  const bool in_time = std::chrono::steady_clock::now() - started < lasergraphy::request_time_limit;
  wait_until_idle();
  const int prints = resident.prints.load() - prints_before;
  require(prints <= good_requests, "no more prints than good requests");
  if (good_requests > 0 && most_open <= lasergraphy::largest_pending_requests && in_time) {
    require(prints >= 1, "a good request to an idle handler prints");
  }
  return 0;
}
