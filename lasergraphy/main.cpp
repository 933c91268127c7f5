#include "packaging/command_line.h"
#include "resident.h"

int main(int argc, char** argv) {
  constexpr command_line::ProgramUsage usage{
      PROGRAM_NAME, "lasergraphy",
      "Installs the resident print-screen handler: from then on Print Screen (or F12)\n"
      "in zor, kalmo and quilldex prints the screen on the PCL printer of DOS_LPT1.\n"};
  if (auto exit_code = command_line::answer_arguments(argc, argv, usage, command_line::OtherArguments::refuse)) {
    return *exit_code;
  }
  lasergraphy::ResidentState program;
  return lasergraphy::install(program);
}
