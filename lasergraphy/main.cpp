#include "resident.h"

int main(int argument_count, char** arguments) {
  lasergraphy::ResidentState program;
  return lasergraphy::run_command(program, argument_count, arguments);
}
