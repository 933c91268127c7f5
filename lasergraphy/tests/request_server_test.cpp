#include "lasergraphy/request_server.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <semaphore>
#include <thread>

#include "lasergraphy/tests/print_fixture.h"
#include "print_path/printer_setting.h"
#include "print_path/printer_waits.h"
#include "print_path/request_socket.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/unix_socket.h"

namespace lasergraphy::testing {
namespace {

using namespace std::chrono_literals;
using print_path::FileDescriptor;

FileDescriptor connect_to(const std::string& socket_path) { return test_support::connect_to_unix_socket(socket_path); }

bool send_all(int socket, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

// A resident handler serving the socket of a fresh folder on a thread, its
// prints collected; the stop descriptor ends it.
class ServeRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = print_path::listen_for_requests(directory());
    ASSERT_TRUE(listener.socket) << listener.problem;
    program.machine.printer.target = collecting_printer(printer);
    program.machine.printer.target.close = [this] {
      ++printer.closes;
      pages.release();
      return true;
    };
    server = std::thread([this] { serve_print_requests(program, listener.socket.get(), stop.get()); });
  }
  void TearDown() override { end_server(); }

  void end_server() {
    if (!server.joinable()) {
      return;
    }
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(stop.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
    server.join();
  }

  std::string directory() const { return runtime.host_path("lasergraphy"); }
  std::string socket_path() const { return directory() + "/print-screen.socket"; }

  // A request refused by its header may be broken off before it is all sent.
  void send_request(const std::vector<std::uint8_t>& request) {
    const FileDescriptor client = connect_to(socket_path());
    ASSERT_TRUE(client);
    if (!send_all(client.get(), request)) {
      return;
    }
    ::shutdown(client.get(), SHUT_WR);
    char byte = 0;
    // The handler closes the connection once it has the request.
    [[maybe_unused]] const ssize_t answered = ::read(client.get(), &byte, 1);
  }

  test_support::TemporaryDirectory runtime;
  print_path::Listener listener;
  FileDescriptor stop{::eventfd(0, EFD_CLOEXEC)};
  ResidentState program;
  PrinterRecord printer;
  std::counting_semaphore<16> pages{0};
  std::thread server;
};

TEST_F(ServeRequestsTest, MalformedRequestDoesNotStopTheHandler) {
  auto malformed = print_path::encode_print_request(screen_in_mode(3));
  malformed[0] = 'X';
  send_request(malformed);
  send_request(print_path::encode_print_request(screen_in_mode(3)));
  ASSERT_TRUE(pages.try_acquire_for(5s));
  end_server();
  EXPECT_EQ(printer.bytes.size(), 2051u);
  EXPECT_EQ(printer.opens, 1);
}

// Senders that connect and send nothing, as many as the handler takes at
// once, do not keep the next one's screen from printing.
TEST_F(ServeRequestsTest, IdleSendersDoNotHoldUpOthers) {
  std::vector<FileDescriptor> idle;
  for (std::size_t sender = 0; sender < largest_pending_requests - 1; ++sender) {
    idle.push_back(connect_to(socket_path()));
  }
  const auto started = std::chrono::steady_clock::now();
  send_request(print_path::encode_print_request(screen_in_mode(3)));
  ASSERT_TRUE(pages.try_acquire_for(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, request_time_limit);
  EXPECT_EQ(printer.bytes.size(), 2051u);
}

TEST_F(ServeRequestsTest, IdleSenderIsGivenUpAfterItsTimeLimit) {
  const FileDescriptor idle = connect_to(socket_path());
  ASSERT_TRUE(idle);
  const auto started = std::chrono::steady_clock::now();
  char byte = 0;
  EXPECT_EQ(::read(idle.get(), &byte, 1), 0) << "closed by the handler";
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, request_time_limit - 100ms);
  EXPECT_LT(waited, request_time_limit + 1s);
}

// A print whose printer holds it (a command that takes the page and never
// ends) is ended by the stop at once and kept as a failed job, and the next
// print after it is not stopped.
TEST_F(ServeRequestsTest, StopEndsABlockedPrintAsAFailedJob) {
  end_server();
  std::uint64_t stops = 0;
  ASSERT_EQ(::read(stop.get(), &stops, sizeof stops), static_cast<ssize_t>(sizeof stops));
  const auto target = std::get<print_path::PrinterTarget>(print_path::parse_printer_setting("|exec sleep 30"));
  program.machine.printer.target = port_printer_for({target, 30s});
  program.job_record = {runtime.host_path("lasergraphy.jobs"), target.setting, {}};
  server = std::thread([this] { serve_print_requests(program, listener.socket.get(), stop.get()); });
  send_request(print_path::encode_print_request(screen_in_mode(3)));
  std::this_thread::sleep_for(200ms);  // the command has the page and the print waits for its end

  const auto stopped = std::chrono::steady_clock::now();
  end_server();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
  ASSERT_EQ(program.job_record.last_jobs.size(), 1u);
  const PrintJob& job = program.job_record.last_jobs.back();
  EXPECT_EQ(job.bytes, 2051u);
  EXPECT_EQ(job.printer, "|exec sleep 30");
  EXPECT_EQ(job.failure, print_path::stopped_print_reason);
  EXPECT_NE(runtime.read("lasergraphy.jobs").find("2051 bytes  FAILED: the print was stopped\n"), std::string::npos)
      << runtime.read("lasergraphy.jobs");
  EXPECT_FALSE(print_path::printing_stopped());
}

}  // namespace
}  // namespace lasergraphy::testing
