#include "console/screen/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/screen/console_backend.h"
#include "host/descriptor_io.h"

namespace dos {
namespace {

// How long the rest of an escape sequence may take before a lone Esc counts.
constexpr std::chrono::milliseconds escape_timeout{40};
// The time one rest pays for: a waiting program wakes five times a second,
// and what its polls change on the screen (a moving prompt) is shown as
// often. A key ends a rest at once.
constexpr std::chrono::microseconds time_per_rest{200000};
constexpr std::chrono::milliseconds longest_lag{20};

}  // namespace

KeyReader::KeyReader(int descriptor, LineFeed line_feed, std::function<void()> on_interrupt)
    : descriptor_(descriptor), line_feed_(line_feed), on_interrupt_(std::move(on_interrupt)) {}

void KeyReader::wait_for_input(std::chrono::microseconds timeout) {
  // Bytes looked at before, for the key after the one they came with.
  if (from_pipe() && keys_.empty()) {
    decode_bytes(at_end_ ? InputState::complete : InputState::more_may_follow);
  }
  // A pipe is read no further than the next key (see read_next_key).
  if (at_end_ || (from_pipe() && !keys_.empty())) {
    return;
  }
  pollfd watched{descriptor_, POLLIN, 0};
  timespec wait{static_cast<time_t>(timeout.count() / 1000000), static_cast<long>(timeout.count() % 1000000) * 1000};
  int ready = ::ppoll(&watched, 1, &wait, nullptr);
  if (ready < 0 && errno == EINTR && on_interrupt_) {
    on_interrupt_();
  }
  if (ready > 0) {
    read_available();
  }
}

void KeyReader::read_available() {
  if (from_pipe()) {
    read_next_key();
    return;
  }
  char buffer[4096];
  ssize_t got = host::read_retrying(descriptor_, buffer, sizeof buffer);
  if (got <= 0) {
    at_end_ = true;
    decode_bytes(InputState::complete);
    return;
  }
  bytes_.append(buffer, static_cast<std::size_t>(got));
  decode_bytes(InputState::more_may_follow);
  if (!bytes_.empty()) {
    // The rest of a sequence: give it a moment, then decide without it.
    pollfd watched{descriptor_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(escape_timeout.count())) > 0) {
      read_available();
    } else {
      decode_bytes(InputState::complete);
    }
  }
}

// Keys from a pipe or a file are read a byte at a time and only as far as
// the next key, as the shell's own read does: what follows is left for the
// next program that reads the same input.
void KeyReader::read_next_key() {
  while (keys_.empty() && !at_end_) {
    char byte = 0;
    if (host::read_retrying(descriptor_, &byte, 1) <= 0) {
      at_end_ = true;
      decode_bytes(InputState::complete);
      return;
    }
    bytes_.push_back(byte == '\n' ? '\r' : byte);
    decode_bytes(InputState::more_may_follow);
    if (!keys_.empty() || bytes_.empty()) {
      continue;
    }
    // The rest of a sequence: give it a moment, then decide without it.
    pollfd watched{descriptor_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(escape_timeout.count())) <= 0) {
      decode_bytes(InputState::complete);
    }
  }
}

// A script means Esc followed by a letter as two keys; only "[" and "O"
// begin the sequences that special keys send.
bool KeyReader::starts_with_lone_escape() const {
  constexpr char escape = 0x1B;
  return from_pipe() && bytes_.size() >= 2 && bytes_[0] == escape && bytes_[1] != '[' && bytes_[1] != 'O';
}

void KeyReader::decode_bytes(InputState state) {
  while (!bytes_.empty()) {
    // From a pipe, one key at a time: the bytes after it may belong to the
    // next program.
    if (from_pipe() && !keys_.empty()) {
      return;
    }
    DecodedKey decoded =
        starts_with_lone_escape() ? decode_key(bytes_.substr(0, 1), InputState::complete) : decode_key(bytes_, state);
    if (decoded.outcome == DecodedKey::Outcome::incomplete) {
      return;
    }
    if (decoded.outcome == DecodedKey::Outcome::key) {
      keys_.push_back(decoded.key);
    }
    bytes_.erase(0, decoded.consumed);
  }
}

std::optional<DosKey> KeyReader::take_key() {
  if (keys_.empty()) {
    return std::nullopt;
  }
  DosKey key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<DosKey> KeyReader::wait_key() {
  while (keys_.empty() && !at_end()) {
    wait_for_input(std::chrono::hours(1));
  }
  return take_key();
}

void KeyReader::give_back_unused_bytes() {
  if (bytes_.empty()) {
    return;
  }
  if (::lseek(descriptor_, -static_cast<off_t>(bytes_.size()), SEEK_CUR) >= 0) {
    bytes_.clear();
  }
}

PollPacer::PollPacer(int poll_cost_us) : poll_cost_(poll_cost_us) {
  if (poll_cost_us > 0) {
    polls_per_rest_ = std::max<long long>(1, time_per_rest / poll_cost_);
  }
}

std::chrono::microseconds PollPacer::rest() {
  if (poll_cost_.count() == 0) {
    return std::chrono::microseconds{0};
  }
  auto now = std::chrono::steady_clock::now();
  // A slow stretch earns no credit: at most a short lag is caught up.
  paid_until_ = std::max(paid_until_, now - longest_lag) + polls_per_rest_ * poll_cost_;
  paid_polls_ = polls_per_rest_ - 1;
  return std::max(std::chrono::duration_cast<std::chrono::microseconds>(paid_until_ - now),
                  std::chrono::microseconds{0});
}

void PollPacer::key_arrived() {
  paid_polls_ = 0;
  paid_until_ = std::chrono::steady_clock::now();
}

std::optional<DosKey> PacedKeyboard::take_key() {
  if (reader_.at_end()) {
    throw InputEnded{};
  }
  return reader_.take_key();
}

DosKey PacedKeyboard::wait() {
  std::optional<DosKey> key = reader_.wait_key();
  if (!key) {
    throw InputEnded{};
  }
  return *key;
}

}  // namespace dos
