// Keys read from a file descriptor (the terminal or a pipe), decoded, and
// the pacing that gives every keyboard poll its cost in time.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/key_decoder.h"

namespace dos {

// In a pipe or file a line feed is the Enter key; a terminal sends CR.
enum class LineFeed { as_control_j, as_enter };

class KeyReader {
 public:
  // `on_interrupt` runs when a signal interrupts a wait (a resize, say).
  KeyReader(int descriptor, LineFeed line_feed, std::function<void()> on_interrupt);

  // Reads what arrives within `timeout` (zero: only what is there already).
  void wait_for_input(std::chrono::microseconds timeout);
  std::optional<DosKey> take_key();
  bool at_end() const { return at_end_ && keys_.empty() && bytes_.empty(); }
  // Blocks until a key arrives; nothing when the input has ended.
  std::optional<DosKey> wait_key();
  // Puts the bytes read but not yet used back into a file (a pipe cannot
  // take them back), so that the next program reading it gets them.
  void give_back_unused_bytes();

 private:
  // Keys from a pipe or a file, where a line feed is the Enter key.
  bool from_pipe() const { return line_feed_ == LineFeed::as_enter; }
  void read_available();
  void read_next_key();
  bool starts_with_lone_escape() const;
  void decode_bytes(InputState state);

  int descriptor_ = -1;
  LineFeed line_feed_ = LineFeed::as_control_j;
  std::function<void()> on_interrupt_;
  std::string bytes_;
  std::deque<DosKey> keys_;
  bool at_end_ = false;
};

// Each poll costs `poll_cost_us`; the cost is paid in sleeps of a few
// milliseconds, so that a waiting program rests in the operating system.
class PollPacer {
 public:
  explicit PollPacer(int poll_cost_us) : poll_cost_(poll_cost_us) {}
  // Counts one poll; yields how long to sleep now (zero most of the time).
  std::chrono::microseconds count_poll();
  bool costs_nothing() const { return poll_cost_.count() == 0; }

 private:
  std::chrono::microseconds poll_cost_;
  std::chrono::microseconds owed_{0};
  std::chrono::steady_clock::time_point due_ = std::chrono::steady_clock::now();
};

// A keyboard whose polls cost time: the terminal's or the pipe's.
class PacedKeyboard {
 public:
  PacedKeyboard(int descriptor, LineFeed line_feed, int poll_cost_us, std::function<void()> on_interrupt)
      : reader_(descriptor, line_feed, std::move(on_interrupt)), pacer_(poll_cost_us) {}
  // One poll; throws InputEnded when no key can come any more. The input
  // is looked at (and the poll's cost slept) every few milliseconds of polls.
  std::optional<DosKey> poll() {
    std::chrono::microseconds sleep = pacer_.count_poll();
    if (sleep.count() > 0 || pacer_.costs_nothing() || ++polls_since_look_ >= polls_between_looks) {
      reader_.wait_for_input(sleep);
      polls_since_look_ = 0;
    }
    return take_key();
  }
  // Waits for the next key; throws InputEnded when none can come.
  DosKey wait();
  void give_back_unused_bytes() { reader_.give_back_unused_bytes(); }

 private:
  std::optional<DosKey> take_key();

  // While the pacer is behind, the input is still looked at now and then.
  static constexpr int polls_between_looks = 1024;

  KeyReader reader_;
  PollPacer pacer_;
  int polls_since_look_ = 0;
};

}  // namespace dos
