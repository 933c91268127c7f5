// The seam between the console and what shows it: the real terminal, keys
// read from a pipe, or the headless console of the tests. Backends hold no
// screen state the console needs; they only show it and deliver keys.
//
// Two events leave the program's code by exceptions, thrown from inside a
// console call and caught where the program was started. When the keyboard
// input has ended, poll_key or wait_key throws InputEnded through the
// program (read_console_line catches it to hand back the line typed so
// far); the start of a program run then ends it with its own exit code. A
// real program's end_program returns, and the platform then exits the
// process. The headless console's end_program throws its own ProgramExit,
// which HeadlessConsole::run catches, so that a test goes on after the
// program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/screen/key_decoder.h"
#include "console/screen/screen_image.h"

namespace dos {

// Thrown when the keyboard input has ended and no key can come any more.
struct InputEnded {};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Brings the display up to date; called before every wait for a key.
  virtual void present(const ScreenImage& screen) = 0;
  // Shows the screen now, while the program works without looking at the
  // keyboard; called at most every tenth of a second of such work.
  virtual void present_during_work(const ScreenImage& screen) = 0;
  // One keyboard poll: a key if one has arrived, costing the poll time;
  // throws InputEnded when no key can come any more.
  virtual std::optional<DosKey> poll_key() = 0;
  // After a poll that found no key: how many polls after it an earlier rest
  // has paid for and may be answered "no key" without asking the backend (a
  // key typed meanwhile is seen by the poll after them). Handed over once.
  virtual long long take_paid_polls() = 0;
  // Waits for the next key; throws InputEnded when none can come.
  virtual DosKey wait_key() = 0;
  // Shows the cursor's shape (start and end scan lines, as set_cursor_shape
  // takes it) where the display can show one.
  virtual void show_cursor_shape(std::uint16_t shape) = 0;
  // Sounds the bell, or counts it where there is no speaker.
  virtual void sound_bell() = 0;
  // Hands the screen to the print-screen handler, without waiting for it.
  virtual void request_print_screen(const ScreenImage& screen) = 0;
  // At the end of the program, which ends with `exit_code`: the last screen
  // stays visible, and the platform then writes the notice and the other
  // end notices to standard error.
  virtual void end_program(const ScreenImage& screen, int exit_code, std::string_view notice) = 0;
};

}  // namespace dos
