#include "lasergraphy/request_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "lasergraphy/resident.h"
#include "print_path/helpers.h"
#include "print_path/printer_waits.h"
#include "print_path/request_socket.h"

namespace lasergraphy {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds resource_shortage_pause{100};

struct PendingRequest {
  print_path::FileDescriptor connection{};
  print_path::RequestReader reader{};
  Clock::time_point deadline{};
};

enum class AcceptFailure { none_waiting, passing, resource_shortage, lasting };

AcceptFailure classify_accept_failure(int error) {
  switch (error) {
    case EAGAIN:
      return AcceptFailure::none_waiting;
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
      return AcceptFailure::passing;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return AcceptFailure::resource_shortage;
    default:
      return AcceptFailure::lasting;
  }
}

class RequestServer {
 public:
  RequestServer(ResidentState& program, int listening_socket, int stop_descriptor)
      : program_(program), listening_socket_(listening_socket), stop_descriptor_(stop_descriptor) {}
  ~RequestServer() {
    if (print_thread_.joinable()) {
      print_thread_.join();
    }
  }

  void run() {
    while (true) {
      std::vector<pollfd> watched = {{listening_socket_, POLLIN, 0}, {stop_descriptor_, POLLIN, 0}};
      for (const auto& pending : pending_) {
        watched.push_back({pending.connection.get(), POLLIN, 0});
      }
      const int ready = ::poll(watched.data(), watched.size(), next_timeout());
      if (ready < 0 && errno != EINTR) {
        return;
      }
      if (watched[1].revents != 0) {
        return end_print_under_way();
      }
      read_ready_requests(watched);
      drop_late_requests();
      if (watched[0].revents != 0 && !accept_waiting()) {
        return;
      }
    }
  }

 private:
  int next_timeout() const {
    if (pending_.empty()) {
      return -1;
    }
    const auto earliest = std::min_element(pending_.begin(), pending_.end(), [](const auto& first, const auto& second) {
      return first.deadline < second.deadline;
    });
    return print_path::milliseconds_until(earliest->deadline);
  }

  // False when the listening socket has failed for good.
  bool accept_waiting() {
    while (true) {
      print_path::FileDescriptor connection{
          ::accept4(listening_socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)};
      if (!connection) {
        const AcceptFailure failure = classify_accept_failure(errno);
        if (failure == AcceptFailure::lasting) {
          return false;
        }
        if (failure == AcceptFailure::resource_shortage) {
          std::this_thread::sleep_for(resource_shortage_pause);
        }
        if (failure != AcceptFailure::passing) {
          return true;
        }
        continue;
      }
      if (pending_.size() >= largest_pending_requests || !print_path::peer_is(connection.get(), owner_)) {
        continue;
      }
      pending_.push_back({std::move(connection), {}, Clock::now() + request_time_limit});
    }
  }

  void read_ready_requests(const std::vector<pollfd>& watched) {
    std::vector<PendingRequest> still_pending;
    for (std::size_t index = 0; index < pending_.size(); ++index) {
      PendingRequest& pending = pending_[index];
      if (watched[index + 2].revents == 0) {
        still_pending.push_back(std::move(pending));
        continue;
      }
      const auto progress = print_path::read_available(pending.connection.get(), pending.reader);
      if (progress == print_path::ReadProgress::needs_more) {
        still_pending.push_back(std::move(pending));
      } else if (progress == print_path::ReadProgress::complete) {
        auto received = pending.reader.finish();
        pending.connection.reset();  // tells the sender the request is taken
        if (auto* snapshot = std::get_if<ScreenSnapshot>(&received)) {
          start_print(std::move(*snapshot));
        }
      }
    }
    pending_ = std::move(still_pending);
  }

  void drop_late_requests() {
    const auto now = Clock::now();
    std::erase_if(pending_, [now](const PendingRequest& pending) { return pending.deadline <= now; });
  }

  // Ends at once, as a failed job, a print that waits for its printer.
  void end_print_under_way() {
    if (!print_thread_.joinable()) {
      return;
    }
    print_path::stop_printing();
    print_thread_.join();
    print_path::resume_printing();
  }

  void start_print(ScreenSnapshot snapshot) {
    if (!enter_print_screen_handler(program_)) {
      return;
    }
    // busy_flag was clear, so the print before has ended or is just ending.
    if (print_thread_.joinable()) {
      print_thread_.join();
    }
    try {
      print_thread_ = std::thread([this, snapshot = std::move(snapshot)]() mutable {
        const PrintEnd end = run_claimed_print(program_, std::move(snapshot));
        if (end.reached) {
          note_job(program_.job_record, job_of_print(end, program_.job_record.printer));
        }
      });
    } catch (const std::system_error&) {
      program_.busy_flag.store(0);  // no thread for this print: the next request may try again
    }
  }

  ResidentState& program_;
  int listening_socket_;
  int stop_descriptor_;
  uid_t owner_ = ::geteuid();
  std::vector<PendingRequest> pending_{};
  std::thread print_thread_{};
};

}  // namespace

void serve_print_requests(ResidentState& program, int listening_socket, int stop_descriptor) {
  RequestServer server(program, listening_socket, stop_descriptor);
  server.run();
}

}  // namespace lasergraphy
