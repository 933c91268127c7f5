#include "console/screen/piped_backend.h"

#include <unistd.h>

#include "console/screen/key_reader.h"
#include "console/screen/print_screen_request.h"
#include "host/descriptor_io.h"

namespace dos {
namespace {

class PipedBackend final : public ConsoleBackend {
 public:
  explicit PipedBackend(int poll_cost_us) : keyboard_(STDIN_FILENO, LineFeed::as_enter, poll_cost_us, nullptr) {}

  void present(const ScreenImage&) override {}
  void present_during_work(const ScreenImage&) override {}

  std::optional<DosKey> poll_key() override { return keyboard_.poll(); }
  long long take_paid_polls() override { return keyboard_.take_paid_polls(); }
  DosKey wait_key() override { return keyboard_.wait(); }

  void show_cursor_shape(std::uint16_t) override {}
  void sound_bell() override {}
  void request_print_screen(const ScreenImage& screen) override { send_print_screen_request(screen); }

  void end_program(const ScreenImage& screen, int, std::string_view) override {
    keyboard_.give_back_unused_bytes();
    host::write_all(STDOUT_FILENO, screen_as_text(screen));
  }

 private:
  PacedKeyboard keyboard_;
};

class CommandBackend final : public ConsoleBackend {
 public:
  void present(const ScreenImage&) override {}
  void present_during_work(const ScreenImage&) override {}
  std::optional<DosKey> poll_key() override { throw InputEnded{}; }
  long long take_paid_polls() override { return 0; }
  DosKey wait_key() override { throw InputEnded{}; }
  void show_cursor_shape(std::uint16_t) override {}
  void sound_bell() override {}
  void request_print_screen(const ScreenImage&) override {}
  void end_program(const ScreenImage&, int, std::string_view) override {}
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_command_backend() { return std::make_unique<CommandBackend>(); }

std::unique_ptr<ConsoleBackend> make_piped_backend(int poll_cost_us) {
  return std::make_unique<PipedBackend>(poll_cost_us);
}

}  // namespace dos
