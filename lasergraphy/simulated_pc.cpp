#include "lasergraphy/simulated_pc.h"

#include <utility>

namespace lasergraphy {
namespace {

constexpr std::uint32_t plane_memory_start = 0xA0000;
constexpr std::uint32_t text_memory_start = 0xB0000;
constexpr std::uint32_t text_memory_end = 0xC0000;

constexpr std::uint8_t floating_bus = 0xFF;
constexpr std::uint8_t control_strobe = 0x01;

// Not busy, acknowledge inactive, selected, and the three unused bits read 1.
constexpr std::uint8_t status_ready = 0xDF;

std::uint8_t byte_or_zero(const std::vector<std::uint8_t>& memory, std::uint32_t index) {
  return index < memory.size() ? memory[index] : 0;
}

std::uint16_t printer_base(const Machine& machine) {
  return read_bios_word(machine, print_path::bios_offset::printer_port);
}

void reach_printer(PrinterPort& printer) {
  if (printer.target_state != TargetState::not_reached) {
    return;
  }
  const bool opened = printer.target.open && printer.target.open();
  printer.target_state = opened ? TargetState::ready : TargetState::unreachable;
}

std::uint8_t printer_status(PrinterPort& printer) {
  reach_printer(printer);
  if (printer.target_state == TargetState::ready) {
    return status_ready;
  }
  return status_ready & ~status_error_line;
}

// The printer takes the latched byte on the strobe's falling edge.
void write_control(PrinterPort& printer, std::uint8_t value) {
  const bool strobe_released = (printer.control & control_strobe) && !(value & control_strobe);
  printer.control = value;
  if (!strobe_released) {
    return;
  }
  reach_printer(printer);
  if (printer.target_state != TargetState::ready) {
    return;
  }
  if (printer.target.write_byte(printer.data_latch)) {
    ++printer.bytes_taken;
  } else {
    printer.target_state = TargetState::broken;
  }
}

}  // namespace

std::uint8_t read_bios_byte(const Machine& machine, std::uint16_t offset) {
  return offset < bios_data_area_bytes ? machine.screen.bios_data_area[offset] : 0;
}

std::uint16_t read_bios_word(const Machine& machine, std::uint16_t offset) {
  const auto low = read_bios_byte(machine, offset);
  const auto high = read_bios_byte(machine, static_cast<std::uint16_t>(offset + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

// Segment and offset make a 20-bit address, as on the PC. The planar window
// reads the plane that the read map select register names, as an EGA does in
// read mode 0.
std::uint8_t read_video_byte(const Machine& machine, std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t address = (std::uint32_t{segment} << 4) + offset;
  if (address >= text_memory_start && address < text_memory_end) {
    return byte_or_zero(machine.screen.text_memory, address - text_memory_start);
  }
  if (address >= plane_memory_start && address < text_memory_start) {
    const auto plane = machine.graphics_registers[read_map_select_register] & 0x03;
    return byte_or_zero(machine.screen.planes[plane], address - plane_memory_start);
  }
  return 0;
}

void set_graphics_register(Machine& machine, std::uint8_t index, std::uint8_t value) {
  if (index < graphics_register_count) {
    machine.graphics_registers[index] = value;
  }
}

std::uint8_t port_in(Machine& machine, std::uint16_t port) {
  const std::uint16_t base = printer_base(machine);
  if (base == 0) {
    return floating_bus;
  }
  PrinterPort& printer = machine.printer;
  if (port == base) {
    return printer.data_latch;
  }
  if (port == base + 1) {
    return printer_status(printer);
  }
  if (port == base + 2) {
    return printer.control;
  }
  return floating_bus;
}

void port_out(Machine& machine, std::uint16_t port, std::uint8_t value) {
  const std::uint16_t base = printer_base(machine);
  if (base == 0) {
    return;
  }
  PrinterPort& printer = machine.printer;
  if (port == base) {
    printer.data_latch = value;
  }
  if (port == base + 2) {
    write_control(printer, value);
  }
}

void begin_print(Machine& machine, ScreenSnapshot snapshot) {
  machine.screen = std::move(snapshot);
  machine.printer.target_state = TargetState::not_reached;
  machine.printer.bytes_taken = 0;
}

PrintEnd end_print(Machine& machine) {
  PrinterPort& printer = machine.printer;
  const bool opened = printer.target_state == TargetState::ready || printer.target_state == TargetState::broken;
  const bool closed_well = opened && (!printer.target.close || printer.target.close());
  const PrintEnd end{printer.target_state != TargetState::not_reached,
                     closed_well && printer.target_state == TargetState::ready, printer.bytes_taken};
  printer.target_state = TargetState::not_reached;
  return end;
}

}  // namespace lasergraphy
