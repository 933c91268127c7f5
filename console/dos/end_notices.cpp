#include "console/dos/end_notices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "console/dos/printer.h"

namespace dos {
namespace {

std::vector<std::string>& refusals() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

void note_refusal(const std::string& line) {
  std::vector<std::string>& lines = refusals();
  if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
    lines.push_back(line);
  }
}

void write_end_notices(std::string_view notice) {
  if (!notice.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(notice.size()), notice.data());
  }
  for (const std::string& line : std::exchange(refusals(), {})) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  }
  for (const std::string& message : take_printer_messages()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  }
}

}  // namespace dos
