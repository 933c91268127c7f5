// Any bytes as a print-screen request from the request socket: the decoder
// refuses them or yields a snapshot, and a snapshot prints, whatever its
// BIOS data and screen memory hold, on a printer that counts the bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "lasergraphy/resident.h"
#include "print_path/print_request.h"

namespace {

using fuzzing::require;
using lasergraphy::ScreenSnapshot;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = print_path::decode_print_request(std::span(data, size));
  auto* snapshot = std::get_if<ScreenSnapshot>(&decoded);
  if (snapshot == nullptr) {
    return 0;
  }
  lasergraphy::ResidentState program;
  std::size_t printed_bytes = 0;
  bool open = false;
  program.machine.printer.target = {
      [&] { return open = true; },
      [&](std::uint8_t) {
        require(open, "bytes go only to an open printer");
        ++printed_bytes;
        return true;
      },
      [&] {
        open = false;
        return true;
      },
  };
  const auto outcome = lasergraphy::print_screen_handler(program, std::move(*snapshot));
  require(outcome == lasergraphy::HandlerOutcome::printed, "an idle handler takes the request");
  require(!open, "the printer is closed after the print");
  require(program.busy_flag.load() == 0, "the handler is idle again");
  return 0;
}
