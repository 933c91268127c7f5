// A resident program over an in-memory PC: the test fills the BIOS data area
// and screen memory of a snapshot, runs the handler and reads the bytes that
// reached the printer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lasergraphy/resident.h"
#include "lasergraphy/simulated_pc.h"

namespace lasergraphy::testing {

inline constexpr std::uint16_t lpt1_port = 0x378;

struct PrinterRecord {
  std::vector<std::uint8_t> bytes{};
  bool reachable = true;
  int opens = 0;
  int closes = 0;
};

inline PortPrinter collecting_printer(PrinterRecord& record) {
  return PortPrinter{
      .open =
          [&record] {
            ++record.opens;
            return record.reachable;
          },
      .write_byte =
          [&record](std::uint8_t value) {
            record.bytes.push_back(value);
            return true;
          },
      .close =
          [&record] {
            ++record.closes;
            return true;
          },
  };
}

inline void set_bios_word(ScreenSnapshot& screen, std::size_t offset, std::uint16_t value) {
  screen.bios_data_area[offset] = static_cast<std::uint8_t>(value & 0xFF);
  screen.bios_data_area[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A snapshot with the printer at 0x378, the given mode and full screen memory.
inline ScreenSnapshot screen_in_mode(std::uint8_t mode, std::uint16_t columns = 80) {
  ScreenSnapshot screen;
  set_bios_word(screen, 0x08, lpt1_port);
  screen.bios_data_area[0x49] = mode;
  set_bios_word(screen, 0x4A, columns);
  screen.text_memory.assign(65536, 0);
  for (auto& plane : screen.planes) {
    plane.assign(65536, 0);
  }
  return screen;
}

// Text cells of segment 0xB800 (color_text) or 0xB000 (mono_text).
enum class TextMemory { color_text, mono_text };

inline void put_cell(ScreenSnapshot& screen, TextMemory memory, std::size_t offset, std::uint8_t character,
                     std::uint8_t attribute) {
  const std::size_t base = memory == TextMemory::color_text ? 0x8000 : 0;
  screen.text_memory[base + offset] = character;
  screen.text_memory[base + offset + 1] = attribute;
}

// The character of each cell of a row-patterned screen: row r, column c.
inline std::uint8_t patterned_character(int row, int column) {
  return static_cast<std::uint8_t>('A' + (row * 7 + column) % 26);
}

inline void fill_patterned_page(ScreenSnapshot& screen, TextMemory memory, std::size_t page_offset, int columns,
                                int rows) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t offset = page_offset + 2 * static_cast<std::size_t>(row * columns + column);
      put_cell(screen, memory, offset, patterned_character(row, column), 0x07);
    }
  }
}

inline std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override { program.machine.printer.target = collecting_printer(printer); }

  // Runs the handler on the snapshot and gives what reached the printer.
  std::string print(const ScreenSnapshot& screen) {
    printer.bytes.clear();
    print_screen_handler(program, screen);
    return as_text(printer.bytes);
  }

  PrinterRecord printer{};
  ResidentState program{};
};

}  // namespace lasergraphy::testing
