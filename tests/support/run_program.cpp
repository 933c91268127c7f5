#include "tests/support/run_program.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "console/dos/platform_settings.h"
#include "console/screen/screen_image.h"
#include "tests/support/temporary_directory.h"

namespace test_support {

ScriptedKeys typed(std::string characters, std::uint64_t at_poll) { return {std::move(characters), 0, at_poll}; }

ScriptedKeys pressed(int scan_code, std::uint64_t at_poll) { return {"", scan_code, at_poll}; }

namespace {

Files files_in(const TemporaryDirectory& directory) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
    if (!entry.is_regular_file()) {
      continue;
    }
    const std::string relative = std::filesystem::relative(entry.path(), directory.path()).string();
    files[relative] = directory.read(relative);
  }
  return files;
}

}  // namespace

ProgramRun run_program(const std::function<void()>& program, const std::vector<ScriptedKeys>& keys, const Files& files,
                       const RunSettings& settings) {
  TemporaryDirectory directory;
  for (const auto& [name, bytes] : files) {
    directory.write(name, bytes);
  }
  dos::PlatformSettings platform_settings;
  platform_settings.drive_directories['D'] = directory.path();
  platform_settings.start_directory = directory.path();
  platform_settings.memory_bytes = settings.memory_bytes;
  ProgramRun run;
  {
    dos::HeadlessConsole console(platform_settings, settings.printer);
    for (const ScriptedKeys& key : keys) {
      if (key.characters.empty()) {
        console.press(key.scan_code, key.at_poll);
      } else {
        console.type(key.characters, key.at_poll);
      }
    }
    const dos::ProgramEnd end = console.run(program);
    for (int row = 1; row <= dos::screen_rows; ++row) {
      run.screen_rows.push_back(console.row_text(row));
    }
    run.screen_text = console.screen_text();
    run.exit_code = end.exit_code;
    run.input_ended = end.input_ended;
    run.printer_bytes = console.printer_bytes();
  }
  run.files = files_in(directory);
  return run;
}

std::vector<std::string> read_lines(const std::string& host_path) {
  std::ifstream file(host_path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace test_support
