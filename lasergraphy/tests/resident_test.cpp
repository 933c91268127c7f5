#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "lasergraphy/tests/print_fixture.h"

namespace lasergraphy::testing {
namespace {

using ResidentTest = PrintTest;

class UnprintedModeTest : public PrintTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(UnprintedModeTest, ModeWithoutRoutinePrintsNothing) {
  ScreenSnapshot screen = screen_in_mode(GetParam());
  fill_patterned_page(screen, TextMemory::color_text, 0, 80, 25);
  EXPECT_EQ(print(screen), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, UnprintedModeTest, ::testing::Values(8, 9, 10, 11, 12, 17, 19, 0x7F, 0x80, 0xFF));

TEST_F(ResidentTest, EveryModeUpToSixteenHasItsRoutine) {
  for (std::uint8_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16}) {
    const std::string stream = print(screen_in_mode(mode));
    EXPECT_FALSE(stream.empty()) << "mode " << int{mode};
  }
}

TEST_F(ResidentTest, NoPrinterPortSendsNothingAndLeavesThePrinterAlone) {
  ScreenSnapshot screen = screen_in_mode(3);
  set_bios_word(screen, 0x08, 0);
  EXPECT_EQ(print(screen), "");
  EXPECT_EQ(printer.opens, 0);
}

TEST_F(ResidentTest, LowErrorLineSendsNothing) {
  printer.reachable = false;
  EXPECT_EQ(print(screen_in_mode(3)), "");
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(printer.closes, 0) << "a printer that did not open is not closed";
}

TEST_F(ResidentTest, PrinterAtAnotherBaseIsReachedThroughTheBiosWord) {
  ScreenSnapshot screen = screen_in_mode(3);
  set_bios_word(screen, 0x08, 0x278);
  EXPECT_EQ(print(screen).size(), 2051u);
}

TEST_F(ResidentTest, PrinterIsOpenedOnceAndClosedAtTheEndOfEachPrint) {
  print(screen_in_mode(3));
  print(screen_in_mode(6));
  EXPECT_EQ(printer.opens, 2);
  EXPECT_EQ(printer.closes, 2);
  EXPECT_EQ(program.busy_flag.load(), 0);
}

TEST_F(ResidentTest, WriteFailureDropsTheRestOfThePrint) {
  int bytes_offered = 0;
  program.machine.printer.target.write_byte = [&](std::uint8_t value) {
    ++bytes_offered;
    printer.bytes.push_back(value);
    return bytes_offered < 100;
  };
  ScreenSnapshot screen = screen_in_mode(3);
  fill_patterned_page(screen, TextMemory::color_text, 0, 80, 25);
  print_screen_handler(program, screen);
  EXPECT_EQ(bytes_offered, 100) << "nothing is offered once the error line is low";
  EXPECT_EQ(printer.closes, 1);
  printer.bytes.clear();
  program.machine.printer.target = collecting_printer(printer);
  EXPECT_EQ(print(screen).size(), 2051u) << "the next print starts afresh";
}

TEST_F(ResidentTest, SendByteLatchesTheByteAndStrobesIt) {
  begin_print(program.machine, screen_in_mode(3));
  program.video_state.printer_port = lpt1_port;
  send_byte(program, 0x5A);
  EXPECT_EQ(printer.bytes, std::vector<std::uint8_t>{0x5A});
  EXPECT_EQ(port_in(program.machine, lpt1_port), 0x5A);
  EXPECT_EQ(port_in(program.machine, lpt1_port + 2), 0x0C);
  port_out(program.machine, lpt1_port, 0x33);
  EXPECT_EQ(printer.bytes.size(), 1u) << "the data port alone sends nothing";
  send_text(program, "ab");
  EXPECT_EQ(as_text(printer.bytes), "Zab");
}

// A printer that takes its first byte only when the test lets it, so that a
// second request is certain to come while the first print runs.
struct HeldPrinter {
  std::mutex mutex{};
  std::condition_variable changed{};
  bool printing = false;
  bool released = false;
};

TEST_F(ResidentTest, RequestDuringAPrintIsDropped) {
  HeldPrinter held;
  const auto collect = program.machine.printer.target.write_byte;
  program.machine.printer.target.write_byte = [&](std::uint8_t value) {
    std::unique_lock lock(held.mutex);
    held.printing = true;
    held.changed.notify_all();
    held.changed.wait(lock, [&] { return held.released; });
    return collect(value);
  };
  ScreenSnapshot screen = screen_in_mode(3);
  HandlerOutcome first_outcome = HandlerOutcome::dropped;
  std::thread first_print([&] { first_outcome = print_screen_handler(program, screen); });
  {
    std::unique_lock lock(held.mutex);
    held.changed.wait(lock, [&] { return held.printing; });
  }
  EXPECT_EQ(print_screen_handler(program, screen), HandlerOutcome::dropped);
  {
    std::lock_guard lock(held.mutex);
    held.released = true;
  }
  held.changed.notify_all();
  first_print.join();
  EXPECT_EQ(first_outcome, HandlerOutcome::printed);
  EXPECT_EQ(printer.bytes.size(), 2051u) << "the screen is printed once";
  EXPECT_EQ(printer.opens, 1);
}

}  // namespace
}  // namespace lasergraphy::testing
