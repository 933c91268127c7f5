// The seam between the console and what shows it: the real terminal, keys
// read from a pipe, or the headless console of the tests. Backends hold no
// screen state the console needs; they only show it and deliver keys.
#pragma once

#include <optional>
#include <string_view>

#include "console/key_decoder.h"
#include "console/screen_image.h"

namespace dos {

// Thrown when the keyboard input has ended while the program waits for a key.
struct InputEnded {};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Brings the display up to date; called before every wait for a key.
  virtual void present(const ScreenImage& screen) = 0;
  // Shows the screen now, while the program works without looking at the
  // keyboard; called at most every tenth of a second of such work.
  virtual void present_during_work(const ScreenImage& screen) = 0;
  // One keyboard poll: a key if one has arrived. Costs the poll time.
  virtual std::optional<DosKey> poll_key() = 0;
  // Waits for the next key; throws InputEnded when none can come.
  virtual DosKey wait_key() = 0;
  virtual void sound_bell() = 0;
  virtual void request_print_screen(const ScreenImage& screen) = 0;
  // Ends the program with its exit code; the last screen stays visible and
  // a non-empty notice goes to standard error.
  [[noreturn]] virtual void end_program(const ScreenImage& screen, int exit_code, std::string_view notice) = 0;
};

}  // namespace dos
