// The longest counted wait of the route planner and the menu: 7 repeats of
// 32,222 polls of two key_pending calls each, with no key coming.
#include "console/console.h"
#include "console/platform.h"
#include "console/system_services.h"

namespace {

constexpr int repeats = 7;
constexpr int polls_per_repeat = 32222;

void wait_without_key() {
  for (int repeat = 0; repeat < repeats; ++repeat) {
    for (int poll = 0; poll < polls_per_repeat; ++poll) {
      dos::key_pending();
      if (dos::key_pending()) dos::exit_program(1);
    }
  }
  dos::exit_program(0);
}

}  // namespace

int main() { dos::run_dos_program(wait_without_key); }
