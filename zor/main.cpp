/*
 * Answers the command line first: arguments that yield an exit code end the program with it, and
 * otherwise the route planner runs as a DOS program.
 */
#include "console/platform.h"
#include "packaging/command_line.h"
#include "zor/route_planner.h"

int main(int argc, char** argv) {
  constexpr command_line::ProgramUsage usage{PROGRAM_NAME, "zor",
                                             "Plans the road route with the fewest miles between two US cities.\n"
                                             "Reads ZOR.DAT from the current directory, or the installed copy.\n"};
  if (auto exit_code = command_line::answer_arguments(argc, argv, usage)) {
    return *exit_code;
  }
  dos::run_dos_program(zor::run_route_planner);
}
