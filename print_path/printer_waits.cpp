#include "print_path/printer_waits.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "print_path/file_descriptor.h"
#include "print_path/helpers.h"

namespace print_path {
namespace {

// Readable while printing is stopped.
struct StopSignal {
  std::atomic<bool> stopped{false};
  FileDescriptor event{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

StopSignal& stop_signal() {
  static StopSignal signal;
  return signal;
}

// What a lookup thread hands over. The thread owns a share, so the waiter may
// give up and go while the lookup still runs.
struct Lookup {
  std::mutex mutex{};
  HostAddresses answer{};
  FileDescriptor done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

HostAddresses answer_of(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (result != 0) {
    return {{}, "unknown host " + host + " (" + ::gai_strerror(result) + ")"};
  }
  return {std::shared_ptr<addrinfo>(found, ::freeaddrinfo), ""};
}

}  // namespace

void stop_printing() {
  StopSignal& signal = stop_signal();
  signal.stopped.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal.event.get(), &one, sizeof one);
}

void resume_printing() {
  StopSignal& signal = stop_signal();
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(signal.event.get(), &count, sizeof count);
  signal.stopped.store(false);
}

bool printing_stopped() { return stop_signal().stopped.load(); }

WaitEnd wait_for(int descriptor, short events, Deadline deadline) {
  while (true) {
    if (printing_stopped()) {
      return WaitEnd::stopped;
    }
    pollfd watched[] = {{descriptor, events, 0}, {stop_signal().event.get(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, milliseconds_until(deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (watched[1].revents != 0) {
      return WaitEnd::stopped;
    }
    if (ready == 0) {
      return WaitEnd::timed_out;
    }
    return WaitEnd::ready;  // a failed poll too: the call that follows tells why
  }
}

HostAddresses look_up_host(const std::string& host, const std::string& port, Deadline deadline) {
  auto lookup = std::make_shared<Lookup>();
  if (!lookup->done) {
    return answer_of(host, port);
  }
  try {
    std::thread([lookup, host, port] {
      HostAddresses answer = answer_of(host, port);
      std::lock_guard lock(lookup->mutex);
      lookup->answer = std::move(answer);
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(lookup->done.get(), &one, sizeof one);
    }).detach();
  } catch (const std::system_error&) {
    return answer_of(host, port);  // no thread to spare: the lookup runs here
  }
  switch (wait_for(lookup->done.get(), POLLIN, deadline)) {
    case WaitEnd::ready:
      break;
    case WaitEnd::timed_out:
      return {{}, "the name " + host + " was not looked up in time"};
    case WaitEnd::stopped:
      return {{}, stopped_print_reason};
  }
  std::lock_guard lock(lookup->mutex);
  return lookup->answer;
}

}  // namespace print_path
