#include "console/platform/headless.h"

#include <deque>

#include "charset/code_page_437.h"
#include "console/dos/printer.h"
#include "console/platform.h"
#include "console/platform/platform_state.h"

namespace dos {
namespace {

struct ScriptedKey {
  DosKey key;
  std::uint64_t arrives_at_poll = 0;
};

struct ProgramExit {
  int exit_code = 0;
  std::string notice;
};

}  // namespace

// The keyboard and speaker of a test: keys come from the script, polls are
// counted instead of timed, the screen is whatever the console holds.
class HeadlessBackend final : public ConsoleBackend, public PrinterCapture {
 public:
  std::deque<ScriptedKey> keys;
  std::uint64_t polls = 0;
  int bells = 0;
  int print_screen_requests = 0;
  std::string printer_bytes;
  std::uint16_t shown_cursor_shape = 0x0607;

  void present(const ScreenImage&) override {}
  void present_during_work(const ScreenImage&) override {}

  long long take_paid_polls() override { return 0; }  // every poll counts towards a key's arrival
  std::optional<DosKey> poll_key() override {
    ++polls;
    if (keys.empty()) {
      throw InputEnded{};
    }
    if (keys.front().arrives_at_poll > polls) {
      return std::nullopt;
    }
    return take_key();
  }

  DosKey wait_key() override {
    if (keys.empty()) {
      throw InputEnded{};
    }
    polls = std::max(polls, keys.front().arrives_at_poll);
    return take_key();
  }

  void show_cursor_shape(std::uint16_t shape) override { shown_cursor_shape = shape; }
  void sound_bell() override { ++bells; }
  void request_print_screen(const ScreenImage&) override { ++print_screen_requests; }
  [[noreturn]] void end_program(const ScreenImage&, int exit_code, std::string_view notice) override {
    throw ProgramExit{exit_code, std::string(notice)};
  }
  void receive(std::string_view bytes) override { printer_bytes.append(bytes); }

 private:
  DosKey take_key() {
    DosKey key = keys.front().key;
    keys.pop_front();
    return key;
  }
};

namespace {

HeadlessBackend& headless_backend() { return static_cast<HeadlessBackend&>(*platform().screen.backend); }

}  // namespace

HeadlessConsole::HeadlessConsole(PlatformSettings settings, HeadlessPrinter printer) {
  auto state = std::make_unique<PlatformState>();
  state->dos.settings = std::move(settings);
  auto backend = std::make_unique<HeadlessBackend>();
  state->dos.printer_capture = printer == HeadlessPrinter::captured ? backend.get() : nullptr;
  if (printer != HeadlessPrinter::from_settings) {
    state->dos.settings.lpt1.clear();
  }
  state->screen.backend = std::move(backend);
  start_file_system(state->dos);
  start_printer(state->dos);
  previous_ = install_platform(std::move(state));
}

HeadlessConsole::~HeadlessConsole() { install_platform(std::move(previous_)); }

void HeadlessConsole::type(std::string_view keys, std::uint64_t at_poll) {
  for (char character : keys) {
    DosKey key{DosKey::Kind::character, static_cast<std::uint8_t>(character), 0};
    headless_backend().keys.push_back({key, at_poll});
  }
}

void HeadlessConsole::press(int scan_code, std::uint64_t at_poll) {
  DosKey key{DosKey::Kind::extended, 0, static_cast<std::uint8_t>(scan_code)};
  headless_backend().keys.push_back({key, at_poll});
}

void HeadlessConsole::press_print_screen(std::uint64_t at_poll) {
  headless_backend().keys.push_back({DosKey{DosKey::Kind::print_screen, 0, 0}, at_poll});
}

ProgramEnd HeadlessConsole::run(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramExit& exit) {
    return {exit.exit_code, false, exit.notice};
  } catch (const InputEnded&) {
    return {input_ended_exit_code, true, {}};
  }
  return {0, false, {}};
}

std::string HeadlessConsole::row_bytes(int row) const {
  return row_of_screen(up_to_date_screen(platform().screen), row);
}

std::string HeadlessConsole::row_text(int row) const { return utf8_of_code_page_437(row_bytes(row)); }

std::string HeadlessConsole::screen_text() const { return screen_as_text(up_to_date_screen(platform().screen)); }

std::uint8_t HeadlessConsole::character_at(int column, int row) const {
  return up_to_date_screen(platform().screen).cells[cell_offset(column, row)];
}

std::uint8_t HeadlessConsole::attribute_at(int column, int row) const {
  return up_to_date_screen(platform().screen).cells[cell_offset(column, row) + 1];
}

std::uint64_t HeadlessConsole::polls() const { return headless_backend().polls; }
std::uint16_t HeadlessConsole::shown_cursor_shape() const { return headless_backend().shown_cursor_shape; }
int HeadlessConsole::bells() const { return headless_backend().bells; }
int HeadlessConsole::print_screen_requests() const { return headless_backend().print_screen_requests; }
const std::string& HeadlessConsole::printer_bytes() const { return headless_backend().printer_bytes; }

}  // namespace dos
