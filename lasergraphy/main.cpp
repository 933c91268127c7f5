#include "lasergraphy/resident.h"
#include "packaging/command_line.h"

int main(int argument_count, char** arguments) {
  constexpr command_line::ProgramUsage usage{
      PROGRAM_NAME, "lasergraphy",
      "Installs the resident print-screen handler: from then on Print Screen (or F12)\n"
      "in zor, kalmo and quilldex prints the screen on the PCL printer of DOS_LPT1.\n"
      "lasergraphy --stop ends the installed copy; lasergraphy --status shows it\n"
      "and its last print jobs.\n"};
  if (auto exit_code = command_line::answer_arguments(argument_count, arguments, usage)) {
    return *exit_code;
  }
  lasergraphy::ResidentState program;
  return lasergraphy::run_command(program, argument_count, arguments);
}
