// Terminal bytes into the key decoder, taken key by key from the front as
// the keyboard reader takes them. The first byte of an input tells whether
// more bytes may still follow the rest.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen/key_decoder.h"
#include "fuzz/fuzz_check.h"

namespace {

using dos::DecodedKey;
using dos::DosKey;
using dos::InputState;
using fuzzing::require;

void check_key(const DosKey& key) {
  switch (key.kind) {
    case DosKey::Kind::character:
      require(key.scan == 0, "a character key carries no scan code");
      break;
    case DosKey::Kind::extended:
      require(key.character == 0 && key.scan != 0, "an extended key carries a scan code only");
      break;
    case DosKey::Kind::print_screen:
      require(key.character == 0 && key.scan == 0, "the print-screen key carries no code");
      break;
  }
}

// Bytes that are only the start of a sequence must be decided once the
// terminal has gone quiet, or the reader would hold them for ever.
void check_incomplete(std::string_view bytes, InputState state) {
  require(state == InputState::more_may_follow, "complete input is never left undecided");
  const DecodedKey decided = dos::decode_key(bytes, InputState::complete);
  require(decided.outcome != DecodedKey::Outcome::incomplete, "quiet input is decided");
  require(decided.consumed >= 1 && decided.consumed <= bytes.size(), "a decision uses the bytes it has");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const InputState state = (data[0] & 1) != 0 ? InputState::more_may_follow : InputState::complete;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!bytes.empty()) {
    const DecodedKey decoded = dos::decode_key(bytes, state);
    if (decoded.outcome == DecodedKey::Outcome::incomplete) {
      check_incomplete(bytes, state);
      break;
    }
    require(decoded.consumed >= 1 && decoded.consumed <= bytes.size(), "a key uses at least one byte it has");
    if (decoded.outcome == DecodedKey::Outcome::key) {
      check_key(decoded.key);
    }
    bytes.remove_prefix(decoded.consumed);
  }
  return 0;
}
