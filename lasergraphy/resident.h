// The resident print-screen handler: installation, the handler entry guarded
// by busy_flag, the choice of the printing routine by video mode and the
// sending of bytes to the printer port.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "lasergraphy/job_record.h"
#include "lasergraphy/simulated_pc.h"
#include "print_path/printer_setting.h"

namespace lasergraphy {

// Read afresh from the BIOS data area at each request.
struct VideoState {
  std::uint16_t printer_port = 0;  // data port; status at +1, control at +2
  std::int16_t mode = 0;
  std::uint16_t columns = 0;
  std::uint16_t last_row = 0;  // counted from 0
  std::uint16_t video_segment = 0;
  std::uint16_t page_offset = 0;
};

// The program-wide state of the resident copy.
struct ResidentState {
  std::atomic<std::uint8_t> busy_flag{0};
  VideoState video_state{};
  std::uint16_t bytes_per_line = 0;  // bytes per pixel row for the planar readers
  Machine machine{};
  JobRecord job_record{};  // kept by the installed copy
};

inline constexpr std::string_view install_message =
    "\r\nVeltrix's Lasergraphy Program is installed.\r\n"
    "You can now print HP-2 Laser graphics and text.\r\n";

using PrintRoutine = void (*)(ResidentState&);
inline constexpr std::size_t video_mode_count = 17;

// The printing routine of each video mode 0 to 16; none for modes 8 to 12.
extern const std::array<PrintRoutine, video_mode_count> mode_handlers;

enum class HandlerOutcome { printed, dropped };

// Runs one print-screen request. A request that comes while a print runs is
// dropped at once.
HandlerOutcome print_screen_handler(ResidentState& program, ScreenSnapshot snapshot);

// The two halves of print_screen_handler, for a caller that runs the print on
// a thread of its own: the first claims busy_flag in one atomic step, the
// second prints, releases it and tells how the print went.
bool enter_print_screen_handler(ResidentState& program);
PrintEnd run_claimed_print(ResidentState& program, ScreenSnapshot snapshot);

void print_screen(ResidentState& program);
void send_byte(ResidentState& program, std::uint8_t value);
// Sends the bytes of a zero-terminated string; the zero is not sent.
void send_text(ResidentState& program, const char* text);

// The printer that DOS_LPT1 names, as the port reaches it: each print is one
// job, opened when the print first looks at the port and finished when it
// ends.
PortPrinter port_printer_for(const print_path::PrinterSettings& settings);

// The program's start: checks the printer settings and target, takes over
// the user's print-screen requests, shows the install message and stays
// resident. Refuses, with a line on standard error and exit code 1, a bad
// setting, a printer that cannot print and a second copy. Returns the exit
// code of the command.
int install(ResidentState& program);

// The command line: no arguments installs, "--stop" ends the installed copy,
// "--status" shows it and its last jobs.
int run_command(ResidentState& program, int argument_count, char** arguments);

}  // namespace lasergraphy
