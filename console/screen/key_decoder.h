// Turns the bytes a terminal sends into DOS keys. Pure: bytes in, keys out,
// so that it can be tested without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dos {

struct DosKey {
  enum class Kind { character, extended, print_screen };
  Kind kind = Kind::character;
  std::uint8_t character = 0;  // code page 437 code of a character key
  std::uint8_t scan = 0;       // scan code of an extended key
  friend bool operator==(const DosKey&, const DosKey&) = default;
};

// Whether the bytes may still be followed by the rest of a sequence (a lone
// Esc is only final once the terminal has been quiet for a moment).
enum class InputState { more_may_follow, complete };

struct DecodedKey {
  enum class Outcome {
    key,         // `key` holds a key; `consumed` bytes were used
    skipped,     // `consumed` bytes mean no key (an unknown sequence)
    incomplete,  // wait for more bytes before deciding
  };
  Outcome outcome = Outcome::incomplete;
  DosKey key;
  std::size_t consumed = 0;
};

// Decodes the first key of `bytes` (not empty).
DecodedKey decode_key(std::string_view bytes, InputState state);

}  // namespace dos
