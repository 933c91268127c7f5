// The simulated PC under the print routines: the BIOS data area, the screen
// memory of segments 0xA000 (the four EGA planes) and 0xB000/0xB800, the EGA
// graphics controller and the first parallel printer port. A print-screen
// request brings the snapshot of BIOS data and screen memory; the printer port
// passes every strobed byte on to a printer target.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "print_path/print_request.h"

namespace lasergraphy {

using print_path::bios_data_area_bytes;
using print_path::ScreenSnapshot;

// Where the bytes strobed out of the printer port go. The resident program
// reaches the printer named by DOS_LPT1; tests collect the bytes in memory.
struct PortPrinter {
  std::function<bool()> open{};                    // false: printer unreachable
  std::function<bool(std::uint8_t)> write_byte{};  // false: the byte was lost
  std::function<bool()> close{};                   // false: the job did not all go out
};

// A print reaches its printer on the first look at the port. A printer that
// cannot be opened, or that fails a write, keeps the error line low for the
// rest of that print.
enum class TargetState { not_reached, ready, unreachable, broken };

struct PrinterPort {
  PortPrinter target{};
  TargetState target_state = TargetState::not_reached;
  std::uint8_t data_latch = 0;
  std::uint8_t control = 0x0C;
  std::size_t bytes_taken = 0;  // by the target in this print
};

// EGA graphics controller registers 0 to 8.
inline constexpr std::size_t graphics_register_count = 9;
inline constexpr std::uint8_t graphics_mode_register = 5;
inline constexpr std::uint8_t read_map_select_register = 4;

struct Machine {
  ScreenSnapshot screen{};
  std::array<std::uint8_t, graphics_register_count> graphics_registers{};
  PrinterPort printer{};
};

// Status port bits of the parallel port.
inline constexpr std::uint8_t status_error_line = 0x08;  // 1: no error
inline constexpr std::uint8_t status_busy_line = 0x80;   // 0: busy

std::uint8_t read_bios_byte(const Machine& machine, std::uint16_t offset);
std::uint16_t read_bios_word(const Machine& machine, std::uint16_t offset);
std::uint8_t read_video_byte(const Machine& machine, std::uint16_t segment, std::uint16_t offset);
void set_graphics_register(Machine& machine, std::uint8_t index, std::uint8_t value);
std::uint8_t port_in(Machine& machine, std::uint16_t port);
void port_out(Machine& machine, std::uint16_t port, std::uint8_t value);

// How a print went at its printer.
struct PrintEnd {
  bool reached = false;    // the printer was opened, or tried
  bool delivered = false;  // every byte went out and the job ended well
  std::size_t bytes = 0;   // taken by the printer
};

// A print starts with a fresh snapshot and a printer that is opened on the
// first look at its ports, and ends with the printer closed again.
void begin_print(Machine& machine, ScreenSnapshot snapshot);
PrintEnd end_print(Machine& machine);

}  // namespace lasergraphy
