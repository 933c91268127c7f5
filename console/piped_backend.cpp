#include "console/piped_backend.h"

#include <unistd.h>

#include <cstdlib>

#include "console/end_notices.h"
#include "console/host_files.h"
#include "console/key_reader.h"
#include "console/print_screen_request.h"

namespace dos {
namespace {

class PipedBackend final : public ConsoleBackend {
 public:
  explicit PipedBackend(const PlatformSettings& settings)
      : keyboard_(STDIN_FILENO, LineFeed::as_enter, settings.poll_cost_us, nullptr) {}

  void present(const ScreenImage&) override {}
  void present_during_work(const ScreenImage&) override {}

  std::optional<DosKey> poll_key() override { return keyboard_.poll(); }
  long long take_paid_polls() override { return keyboard_.take_paid_polls(); }
  DosKey wait_key() override { return keyboard_.wait(); }

  void show_cursor_shape(std::uint16_t) override {}
  void sound_bell() override {}
  void request_print_screen(const ScreenImage& screen) override { send_print_screen_request(screen); }
  PrinterCapture* captured_printer() override { return nullptr; }

  [[noreturn]] void end_program(const ScreenImage& screen, int exit_code, std::string_view notice) override {
    keyboard_.give_back_unused_bytes();
    write_all(STDOUT_FILENO, screen_as_text(screen));
    write_end_notices(notice);
    std::_Exit(exit_code);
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
  PrinterCapture* captured_printer() override { return nullptr; }

  [[noreturn]] void end_program(const ScreenImage&, int exit_code, std::string_view notice) override {
    write_end_notices(notice);
    std::_Exit(exit_code);
  }
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_command_backend() { return std::make_unique<CommandBackend>(); }

std::unique_ptr<ConsoleBackend> make_piped_backend(const PlatformSettings& settings) {
  return std::make_unique<PipedBackend>(settings);
}

}  // namespace dos
