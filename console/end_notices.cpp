#include "console/end_notices.h"

#include <cerrno>
#include <cstdio>

#include "console/printer.h"

namespace dos {

void write_end_notices(std::string_view notice) {
  if (!notice.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(notice.size()), notice.data());
  }
  for (const std::string& message : take_printer_messages()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  }
}

}  // namespace dos
