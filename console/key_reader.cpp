#include "console/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console_backend.h"
#include "console/host_files.h"

namespace dos {
namespace {

// How long the rest of an escape sequence may take before a lone Esc counts.
constexpr std::chrono::milliseconds escape_timeout{40};
constexpr std::chrono::milliseconds shortest_sleep{8};
constexpr std::chrono::milliseconds longest_lag{20};

}  // namespace

KeyReader::KeyReader(int descriptor, LineFeed line_feed, std::function<void()> on_interrupt)
    : descriptor_(descriptor), line_feed_(line_feed), on_interrupt_(std::move(on_interrupt)) {}

void KeyReader::wait_for_input(std::chrono::microseconds timeout) {
  if (at_end_) return;
  pollfd watched{descriptor_, POLLIN, 0};
  timespec wait{static_cast<time_t>(timeout.count() / 1000000), static_cast<long>(timeout.count() % 1000000) * 1000};
  int ready = ::ppoll(&watched, 1, &wait, nullptr);
  if (ready < 0 && errno == EINTR && on_interrupt_) on_interrupt_();
  if (ready > 0) read_available();
}

void KeyReader::read_available() {
  char buffer[4096];
  ssize_t got = read_retrying(descriptor_, buffer, sizeof buffer);
  if (got <= 0) {
    at_end_ = true;
    decode_bytes(InputState::complete);
    return;
  }
  std::size_t first_new = bytes_.size();
  bytes_.append(buffer, static_cast<std::size_t>(got));
  if (line_feed_ == LineFeed::as_enter) std::replace(bytes_.begin() + static_cast<std::ptrdiff_t>(first_new), bytes_.end(), '\n', '\r');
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

void KeyReader::decode_bytes(InputState state) {
  while (!bytes_.empty()) {
    DecodedKey decoded = decode_key(bytes_, state);
    if (decoded.outcome == DecodedKey::Outcome::incomplete) return;
    if (decoded.outcome == DecodedKey::Outcome::key) keys_.push_back(decoded.key);
    bytes_.erase(0, decoded.consumed);
  }
}

std::optional<DosKey> KeyReader::take_key() {
  if (keys_.empty()) return std::nullopt;
  DosKey key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<DosKey> KeyReader::wait_key() {
  while (keys_.empty() && !at_end_) wait_for_input(std::chrono::hours(1));
  return take_key();
}

std::chrono::microseconds PollPacer::count_poll() {
  // The clock is read only once enough cost has piled up for a sleep.
  owed_ += poll_cost_;
  if (owed_ < shortest_sleep) return std::chrono::microseconds{0};
  auto now = std::chrono::steady_clock::now();
  due_ += owed_;
  owed_ = std::chrono::microseconds{0};
  if (due_ < now - longest_lag) due_ = now;  // a slow stretch earns no credit
  auto ahead = std::chrono::duration_cast<std::chrono::microseconds>(due_ - now);
  return ahead > std::chrono::microseconds{0} ? ahead : std::chrono::microseconds{0};
}

std::optional<DosKey> PacedKeyboard::take_key() {
  if (reader_.at_end()) throw InputEnded{};
  return reader_.take_key();
}

DosKey PacedKeyboard::wait() {
  std::optional<DosKey> key = reader_.wait_key();
  if (!key) throw InputEnded{};
  return *key;
}

}  // namespace dos
