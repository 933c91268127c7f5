// Any bytes as a terminfo string capability: its first two bytes are the
// parameters, the rest the sequence they are put into. The output of a
// sequence stays in proportion to it, and a sequence without a "%" comes
// out as it is.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen/terminfo_parameters.h"
#include "fuzz/fuzz_check.h"

namespace {

// The widest a field may be, and the most digits of a number.
constexpr std::size_t longest_field = 10000 + 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::string_view sequence(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string output = dos::with_terminfo_parameters(sequence, {data[0], data[1]});
  fuzzing::require(output.size() <= sequence.size() * longest_field, "the output stays in proportion");
  if (sequence.find('%') == std::string_view::npos) {
    fuzzing::require(output == sequence, "a sequence without codes comes out as it is");
  }
  return 0;
}
