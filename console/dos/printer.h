// The first parallel printer: the target that the DOS_LPT1 setting names (a
// file, "|COMMAND", "tcp:HOST:PORT", or pages as "pdf:" or "png:"), parsed
// and reached by print_path as lasergraphy does.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/dos_state.h"

namespace dos {

// Takes the printer's bytes when the settings name no printer target.
class PrinterCapture {
 public:
  virtual ~PrinterCapture() = default;
  // Keeps the bytes; never fails.
  virtual void receive(std::string_view bytes) = 0;
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // False when the bytes could not all be delivered.
  virtual bool send(std::string_view bytes) = 0;
  // Delivers what is left; false when that failed.
  virtual bool finish() = 0;
};

// Parses the DOS_LPT1 setting once, for every job and readiness check of
// the run.
void start_printer(DosState& state);

// Nothing when no printer is set or the target cannot be reached; why is
// kept among the printer messages.
std::unique_ptr<PrinterDevice> connect_printer(DosState& state);
// Whether a job could start now. A network printer's check opens the
// connection that the next job then uses, so that no empty job reaches it.
bool printer_ready(DosState& state);

// What the printer left for the user since the last call, one line each:
// why a job failed (no such folder, connection refused, unknown host,
// command not found) and what a print command wrote on its standard error.
// Kept off the screen; to be shown on standard error when the program ends.
std::vector<std::string> take_printer_messages();

}  // namespace dos
