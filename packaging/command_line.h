// The two options every program answers before it starts: --help prints a
// short usage that names the manual page, --version the program's name and
// the package's version. Both write to standard output and end the program.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace command_line {

struct ProgramUsage {
  const char* name;         // the executable's name, PROGRAM_NAME from the build
  const char* manual_page;  // its page in section 1
  const char* summary;      // what the program does, ending in a line feed
};

namespace detail {

// Standard output must take the text: a full disk or closed pipe is an error.
inline int finish_output(const ProgramUsage& usage) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
    return 0;
  }
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", usage.name, std::strerror(errno));
  return 1;
}

inline void print_usage(std::FILE* stream, const ProgramUsage& usage) {
  std::fprintf(stream,
               "Usage: %s [--help | --version]\n"
               "%s"
               "See the manual pages %s(1) and dos-utilities(7).\n",
               usage.name, usage.summary, usage.manual_page);
}

}  // namespace detail

// The exit code when the arguments asked for the usage or the version;
// nothing when the program should run. Other arguments are the program's.
inline std::optional<int> answer_arguments(int argc, char** argv, const ProgramUsage& usage) {
  for (int index = 1; index < argc; ++index) {
    std::string_view argument = argv[index];
    if (argument == "--help") {
      detail::print_usage(stdout, usage);
      return detail::finish_output(usage);
    }
    if (argument == "--version") {
      std::printf("%s %s\n", usage.name, DOS_UTILITIES_VERSION);
      return detail::finish_output(usage);
    }
  }
  return std::nullopt;
}

}  // namespace command_line
