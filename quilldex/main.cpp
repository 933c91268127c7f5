#include <cstdio>
#include <string_view>
#include <vector>

#include "console/platform.h"
#include "packaging/command_line.h"
#include "quilldex/export_flow.h"
#include "quilldex/scripted_conversion.h"

int main(int argc, char** argv) {
  constexpr command_line::ProgramUsage usage{PROGRAM_NAME, "quilldex",
                                             "Converts dBASE tables (*.DBF) into fixed-width text files (*.PRN).\n"
                                             "Without arguments it shows its screens. With tables named,\n"
                                             "  quilldex TABLE.DBF... [-o FOLDER]\n"
                                             "converts each to a .PRN file beside it, or in FOLDER, without a screen;\n"
                                             "each failure is one line on standard error, and the exit code is the\n"
                                             "first failure's code (0 when every table converted).\n"};
  if (auto exit_code = command_line::answer_arguments(argc, argv, usage)) {
    return *exit_code;
  }
  if (argc == 1) {
    dos::run_dos_program(quilldex::RunQuilldex);
  }
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  std::optional<quilldex::ConversionRequest> request = quilldex::ReadConversionRequest(arguments);
  if (!request) {
    std::fprintf(stderr, "%s: usage: %s TABLE.DBF... [-o FOLDER]; see %s --help\n", PROGRAM_NAME, PROGRAM_NAME,
                 PROGRAM_NAME);
    return quilldex::usage_exit_code;
  }
  dos::run_dos_command([&request] { quilldex::ConvertTables(*request); });
}
