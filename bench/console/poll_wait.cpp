// The waits of the route planner and the menu, with no key coming:
//   poll_wait wait   the longest counted wait, 7 repeats of 32,222 polls
//   poll_wait idle   the moving prompt over 5 rows (230 positions of 222 polls)
// Each poll is two key_pending calls of which the second counts; a key
// ends the program with exit code 1.
#include <string_view>

#include "console/console.h"
#include "console/platform.h"
#include "console/system_services.h"

namespace {

constexpr int repeats = 7;
constexpr int polls_per_repeat = 32222;
constexpr int idle_rows = 5;
constexpr int polls_per_position = 222;

bool mode_idle = false;

void poll_without_key(int polls) {
  for (int poll = 0; poll < polls; ++poll) {
    dos::key_pending();
    if (dos::key_pending()) {
      dos::exit_program(1);
    }
  }
}

void wait_without_key() {
  for (int repeat = 0; repeat < repeats; ++repeat) {
    poll_without_key(polls_per_repeat);
  }
}

void idle_prompt_without_key() {
  for (int row = 2; row < 2 + idle_rows; ++row) {
    for (int column = 5; column <= 50; ++column) {
      dos::clear_window();
      dos::move_cursor(column, row);
      dos::console_print("Press any key to continue\r\n");
      poll_without_key(polls_per_position);
    }
  }
}

void run() {
  if (mode_idle) {
    idle_prompt_without_key();
  } else {
    wait_without_key();
  }
  dos::exit_program(0);
}

}  // namespace

int main(int argc, char** argv) {
  mode_idle = argc > 1 && std::string_view(argv[1]) == "idle";
  dos::run_dos_program(run);
}
