#include "console/platform.h"
#include "packaging/command_line.h"
#include "quilldex/export_flow.h"

int main(int argc, char** argv) {
  constexpr command_line::ProgramUsage usage{PROGRAM_NAME, "quilldex",
                                             "Converts dBASE tables (*.DBF) into fixed-width text files (*.PRN).\n"};
  if (auto exit_code = command_line::answer_arguments(argc, argv, usage)) {
    return *exit_code;
  }
  dos::run_dos_program(quilldex::RunQuilldex);
}
