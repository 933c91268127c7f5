// Any bytes as a compiled terminfo entry. An entry that parses holds only
// capabilities with names, and every string it yields ends inside the
// entry's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/screen/terminfo_description.h"
#include "fuzz/fuzz_check.h"

namespace {

using fuzzing::require;

bool ends_inside(const std::vector<char>& entry, const char* text) {
  const char* end = entry.data() + entry.size();
  return text >= entry.data() && text < end && std::memchr(text, '\0', static_cast<std::size_t>(end - text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto description = dos::parse_terminfo_entry(std::vector<char>(data, data + size));
  if (!description) {
    return 0;
  }
  for (const auto& name : description->flags) {
    require(!name.empty(), "a flag has a name");
  }
  for (const auto& [name, value] : description->numbers) {
    require(!name.empty() && value >= 0, "a number has a name and a value");
  }
  for (const auto& [name, text] : description->strings) {
    require(!name.empty() && ends_inside(description->entry, text), "a string has a name and ends in the entry");
    require(dos::string_of(*description, name) != nullptr, "a string is found by its name");
  }
  return 0;
}
