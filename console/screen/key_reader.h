// Keys read from a file descriptor (the terminal or a pipe), decoded, and
// the pacing that gives every keyboard poll its cost in time.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "console/screen/key_decoder.h"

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

// Each poll costs `poll_cost_us`. The cost is paid in rests of some tens of
// milliseconds, each paid before the polls it stands for: those polls then
// cost nothing more, so a waiting program wakes a few times a second and
// its screen never runs ahead of the time its polls stand for.
class PollPacer {
 public:
  explicit PollPacer(int poll_cost_us);
  // Counts one poll; yields how long to rest now, or nothing when an earlier
  // rest has paid for this poll.
  std::optional<std::chrono::microseconds> count_poll() {
    if (paid_polls_ == 0) {
      return rest();
    }
    --paid_polls_;
    return std::nullopt;
  }
  // A key came: the polls after it are paid afresh, so that the screen that
  // answers the key is shown at once.
  void key_arrived();
  long long take_paid_polls() { return std::exchange(paid_polls_, 0); }

 private:
  std::chrono::microseconds rest();

  std::chrono::microseconds poll_cost_;
  long long polls_per_rest_ = 1;
  long long paid_polls_ = 0;
  std::chrono::steady_clock::time_point paid_until_ = std::chrono::steady_clock::now();
};

// A keyboard whose polls cost time: the terminal's or the pipe's.
class PacedKeyboard {
 public:
  // `before_rest` runs before each rest, to show the screen the polls wait on.
  PacedKeyboard(int descriptor, LineFeed line_feed, int poll_cost_us, std::function<void()> on_interrupt,
                std::function<void()> before_rest = nullptr)
      : reader_(descriptor, line_feed, std::move(on_interrupt)),
        pacer_(poll_cost_us),
        before_rest_(std::move(before_rest)) {}
  // One poll; throws InputEnded when no key can come any more. A rest waits
  // for input; the polls it paid for run at once and do not look: a key
  // typed meanwhile is seen by the next rest, a moment later.
  std::optional<DosKey> poll() {
    if (std::optional<std::chrono::microseconds> rest = pacer_.count_poll()) {
      if (before_rest_) {
        before_rest_();
      }
      reader_.wait_for_input(*rest);
    }
    std::optional<DosKey> key = take_key();
    if (key) {
      pacer_.key_arrived();
    }
    return key;
  }
  // Waits for the next key; throws InputEnded when none can come.
  DosKey wait();
  void give_back_unused_bytes() { reader_.give_back_unused_bytes(); }
  // The polls that the last rest paid for and that have not come yet, for a
  // caller that answers them itself.
  long long take_paid_polls() { return pacer_.take_paid_polls(); }

 private:
  std::optional<DosKey> take_key();

  KeyReader reader_;
  PollPacer pacer_;
  std::function<void()> before_rest_;
};

}  // namespace dos
