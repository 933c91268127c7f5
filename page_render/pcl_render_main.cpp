// pcl-render: turns a file of printer bytes (PCL with PC-8 text) into a PDF
// or PNG pages.
//   pcl-render [--pdf | --png] INPUT OUTPUT
// INPUT "-" reads standard input. Without an option the output's extension
// chooses the format. Exit code 0 when the pages were written, 1 when not,
// 2 for a wrong command line.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "page_render/page_renderer.h"

namespace {

constexpr const char* usage = "usage: pcl-render [--pdf | --png] INPUT OUTPUT\n";

struct Arguments {
  page_render::PageFormat format = page_render::PageFormat::pdf;
  std::string input;
  std::string output;
};

std::optional<page_render::PageFormat> format_of_extension(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".pdf" || extension == ".PDF") {
    return page_render::PageFormat::pdf;
  }
  if (extension == ".png" || extension == ".PNG") {
    return page_render::PageFormat::png;
  }
  return std::nullopt;
}

std::optional<Arguments> parse_arguments(int count, char** values) {
  std::optional<page_render::PageFormat> format;
  std::vector<std::string> paths;
  for (int index = 1; index < count; ++index) {
    const std::string argument = values[index];
    if (argument == "--pdf") {
      format = page_render::PageFormat::pdf;
    } else if (argument == "--png") {
      format = page_render::PageFormat::png;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return std::nullopt;
    } else {
      paths.push_back(argument);
    }
  }
  if (paths.size() != 2) {
    return std::nullopt;
  }
  if (!format) {
    format = format_of_extension(paths[1]);
  }
  if (!format) {
    return std::nullopt;
  }
  return Arguments{*format, paths[0], paths[1]};
}

// False when the input could not be read to its end.
bool feed_input(std::istream& input, page_render::PageRenderer& renderer) {
  std::vector<char> buffer(64 * 1024);
  while (input) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    renderer.feed(std::string_view(buffer.data(), static_cast<std::size_t>(input.gcount())));
  }
  return input.eof();
}

int render(int count, char** values) {
  const std::optional<Arguments> arguments = parse_arguments(count, values);
  if (!arguments) {
    std::fputs(usage, stderr);
    std::fputs("The output's extension (.pdf or .png) chooses the format when no option does.\n", stderr);
    return 2;
  }
  std::ifstream file;
  if (arguments->input != "-") {
    file.open(arguments->input, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "pcl-render: cannot open %s: %s\n", arguments->input.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::istream& input = arguments->input == "-" ? std::cin : file;
  page_render::PageRenderer renderer(arguments->format, arguments->output);
  const bool read_whole = feed_input(input, renderer);
  if (!read_whole) {
    std::fprintf(stderr, "pcl-render: cannot read %s\n", arguments->input.c_str());
    return 1;
  }
  if (!renderer.finish()) {
    std::fprintf(stderr, "pcl-render: %s\n", renderer.error().c_str());
    return 1;
  }
  if (renderer.skipped_commands() > 0) {
    std::fprintf(stderr, "pcl-render: %llu printer commands skipped\n",
                 static_cast<unsigned long long>(renderer.skipped_commands()));
  }
  return 0;
}
}  // namespace

int main(int count, char** values) {
  const int exit_code = render(count, values);
  page_render::release_font_caches();
  return exit_code;
}
