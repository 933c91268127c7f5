// Any bytes as the values of the platform settings, one a line in the order
// DOS_MEMORY, DOS_POLL_US, DOS_PRINTER_TIMEOUT_S, DOS_LPT1, then
// DOS_DRIVE_<LETTER> from A on. A value is taken as it is meant, or one line
// names the setting and its value and says what is allowed, and nothing
// else is said. The printer readiness check of a file or a pdf: or png:
// printer gives one line, and none only when the place can be written.
// (Commands and network printers are left out of the check: a fuzzer must
// not run shells nor ask the name service.)
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "console/dos/platform_settings.h"
#include "fuzz/fuzz_check.h"
#include "print_path/helpers.h"
#include "print_path/printer_setting.h"

namespace {

using fuzzing::require;

std::map<std::string, std::string> values_in(std::string_view input) {
  std::vector<std::string> names = {"DOS_MEMORY", "DOS_POLL_US", "DOS_PRINTER_TIMEOUT_S", "DOS_LPT1"};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    names.push_back(std::string("DOS_DRIVE_") + letter);
  }
  std::map<std::string, std::string> values;
  for (const std::string& name : names) {
    if (input.empty()) {
      break;
    }
    const std::size_t end = std::min(input.find('\n'), input.size());
    values[name] = std::string(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  return values;
}

std::optional<long long> whole_number(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The one problem line that names the setting with its value, if any.
int problems_naming(const std::vector<std::string>& problems, const std::string& name, const std::string& value) {
  int count = 0;
  for (const std::string& line : problems) {
    count += line.starts_with(name + "=" + value + ": ");
  }
  return count;
}

void check_number(const dos::SettingsReading& reading, const std::map<std::string, std::string>& values,
                  const std::string& name, long long largest, long long taken) {
  const auto given = values.find(name);
  if (given == values.end() || given->second.empty()) {
    return;
  }
  const std::optional<long long> number = whole_number(given->second);
  const bool usable = number && *number >= 0 && *number <= largest;
  require(problems_naming(reading.problems, name, given->second) == (usable ? 0 : 1), "a bad number is named once");
  if (usable) {
    require(taken == *number, "a good number is taken");
  }
}

void check_readiness(const print_path::PrinterTarget& target) {
  if (target.kind != print_path::PrinterKind::file &&
      !(target.kind == print_path::PrinterKind::pages && target.command.empty())) {
    return;
  }
  const std::string problem = print_path::printer_target_problem(target, std::chrono::milliseconds{1});
  require(problem.find('\n') == std::string::npos, "a printer problem is one line");
  if (!problem.empty()) {
    return;
  }
  std::error_code error;
  const bool folder_target = print_path::is_folder_target(target);
  const std::string folder = folder_target ? target.path : print_path::folder_of(target.path);
  const bool place_writable = std::filesystem::is_regular_file(target.path, error)
                                  ? ::access(target.path.c_str(), W_OK) == 0
                                  : std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
  require(place_writable || std::filesystem::is_character_file(target.path, error),
          "a printer without a problem can be written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string_view::npos) {
    return 0;  // no environment value holds one
  }
  const std::map<std::string, std::string> values = values_in(input);
  const dos::SettingsReading reading = dos::read_settings([&](const std::string& name) -> std::optional<std::string> {
    const auto value = values.find(name);
    if (value == values.end()) {
      return std::nullopt;
    }
    return value->second;
  });
  const dos::PlatformSettings& settings = reading.settings;
  std::size_t expected_problems = 0;
  for (const auto& [name, value] : values) {
    if (!value.empty()) {
      expected_problems += problems_naming(reading.problems, name, value);
    }
  }
  require(expected_problems == reading.problems.size(), "every problem names a setting given");
  check_number(reading, values, "DOS_MEMORY", 1024 * 1024, static_cast<long long>(settings.memory_bytes));
  check_number(reading, values, "DOS_POLL_US", 1000000, settings.poll_cost_us);
  const auto timeout = values.find("DOS_PRINTER_TIMEOUT_S");
  if (timeout != values.end() && problems_naming(reading.problems, timeout->first, timeout->second) == 0) {
    require(settings.printer_write_deadline.count() >= 1 && settings.printer_write_deadline.count() <= 86400000,
            "a printer deadline is between a millisecond and a day");
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto drive = values.find(std::string("DOS_DRIVE_") + letter);
    if (drive == values.end() || drive->second.empty()) {
      continue;
    }
    const bool mapped =
        settings.drive_directories.count(letter) == 1 && settings.drive_directories.at(letter) == drive->second;
    std::error_code error;
    require(mapped == std::filesystem::is_directory(drive->second, error), "a drive is mapped to a folder there");
  }
  const auto printer = values.find("DOS_LPT1");
  require(settings.lpt1 == (printer == values.end() ? "" : printer->second), "the printer setting is kept as given");
  const auto target = print_path::parse_printer_setting(settings.lpt1);
  if (const auto* parsed = std::get_if<print_path::PrinterTarget>(&target)) {
    check_readiness(*parsed);
  }
  return 0;
}
