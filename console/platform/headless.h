// The headless console for tests: scripted keys, a readable screen, the
// captured exit code and printer bytes. A HeadlessConsole installs a fresh
// platform for its lifetime, so every test starts a program from scratch.
// Consoles nest like scopes: one made while another lives must end first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/dos/platform_settings.h"

namespace dos {

struct PlatformState;

struct ProgramEnd {
  int exit_code = 0;
  bool input_ended = false;  // the program waited for a key after the script
  std::string notice;        // for standard error after the last screen
};

// Where the printer's bytes go: captured (a ready printer whose bytes the
// test reads), absent (no printer: the status is not ready), or the target
// the settings name.
enum class HeadlessPrinter { captured, absent, from_settings };

class HeadlessConsole {
 public:
  explicit HeadlessConsole(PlatformSettings settings = PlatformSettings{},
                           HeadlessPrinter printer = HeadlessPrinter::captured);
  ~HeadlessConsole();
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  // Queues the characters of `keys` as key presses (code page 437 bytes);
  // the first arrives once the keyboard has been polled `at_poll` times in
  // all (0: at once), the rest follow immediately.
  void type(std::string_view keys, std::uint64_t at_poll = 0);
  // Queues a key without a character (it reads as 0, then `scan_code`).
  void press(int scan_code, std::uint64_t at_poll = 0);
  // Queues the print-screen key.
  void press_print_screen(std::uint64_t at_poll = 0);

  // Runs a program until it calls exit_program or waits for a key after the
  // last scripted one. The screen stays readable afterwards.
  ProgramEnd run(const std::function<void()>& program);

  // A row's characters as code page 437 bytes, or as UTF-8 text.
  std::string row_bytes(int row) const;
  std::string row_text(int row) const;
  // The whole screen as UTF-8 rows without trailing blanks, each ending in
  // "\n", trailing empty rows left out: what a piped run prints at its end.
  std::string screen_text() const;
  std::uint8_t character_at(int column, int row) const;
  std::uint8_t attribute_at(int column, int row) const;

  std::uint64_t polls() const;  // key_pending calls so far
  int bells() const;            // BELs sounded
  // The cursor shape the display was last asked to show.
  std::uint16_t shown_cursor_shape() const;
  int print_screen_requests() const;
  // Bytes sent to a captured printer.
  const std::string& printer_bytes() const;

 private:
  std::unique_ptr<PlatformState> previous_;
};

}  // namespace dos
