#include "console/platform.h"
#include "kalmo/menu_pages.h"
#include "packaging/command_line.h"

int main(int argc, char** argv) {
  constexpr command_line::ProgramUsage usage{
      PROGRAM_NAME, "kalmo",
      "A program menu of 104 entries kept in KALMO.DAT in the current directory;\n"
      "a chosen entry's command lines go into PROGRAM.BAT for a loop to run.\n"};
  if (auto exit_code = command_line::answer_arguments(argc, argv, usage)) {
    return *exit_code;
  }
  dos::run_dos_program(kalmo::run_menu);
}
