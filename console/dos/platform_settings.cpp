#include "console/dos/platform_settings.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <variant>

#include "host/environment.h"
#include "print_path/printer_setting.h"

namespace dos {
namespace {

// Conventional memory cannot pass 1 MiB; a budget above that is a typing slip.
constexpr std::size_t largest_memory_bytes = 1024 * 1024;
constexpr int largest_poll_cost_us = 1000000;

std::optional<long long> whole_number(const std::string& text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string problem(const std::string& name, const std::string& value, const std::string& allowed) {
  return name + "=" + value + ": allowed: " + allowed;
}

void read_drives(const EnvironmentLookup& lookup, SettingsReading& reading) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = "DOS_DRIVE_" + std::string(1, letter);
    std::optional<std::string> directory = lookup(name);
    if (!directory || directory->empty()) {
      continue;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(*directory, error)) {
      reading.problems.push_back(problem(name, *directory, "the path of a folder that exists"));
      continue;
    }
    reading.settings.drive_directories[letter] = *directory;
  }
}

void read_memory(const EnvironmentLookup& lookup, SettingsReading& reading) {
  std::optional<std::string> memory = lookup("DOS_MEMORY");
  if (!memory || memory->empty()) {
    return;
  }
  std::optional<long long> bytes = whole_number(*memory);
  if (!bytes || *bytes < 0 || static_cast<unsigned long long>(*bytes) > largest_memory_bytes) {
    reading.problems.push_back(problem("DOS_MEMORY", *memory,
                                       "the bytes of conventional memory, a whole number from 0 to " +
                                           std::to_string(largest_memory_bytes) + " (573440 unless set)"));
    return;
  }
  reading.settings.memory_bytes = static_cast<std::size_t>(*bytes);
}

void read_poll_cost(const EnvironmentLookup& lookup, SettingsReading& reading) {
  std::optional<std::string> poll = lookup("DOS_POLL_US");
  if (!poll || poll->empty()) {
    return;
  }
  std::optional<long long> cost = whole_number(*poll);
  if (!cost || *cost < 0 || *cost > largest_poll_cost_us) {
    reading.problems.push_back(problem("DOS_POLL_US", *poll,
                                       "the microseconds one keyboard poll lasts, a whole number from 0 to " +
                                           std::to_string(largest_poll_cost_us) + " (40 unless set)"));
    return;
  }
  reading.settings.poll_cost_us = static_cast<int>(*cost);
}

void read_printer(const EnvironmentLookup& lookup, SettingsReading& reading) {
  std::string target = lookup("DOS_LPT1").value_or("");
  auto parsed_target = print_path::parse_printer_setting(target);
  if (auto* error = std::get_if<print_path::SettingError>(&parsed_target)) {
    reading.problems.push_back(error->line);
  }
  reading.settings.lpt1 = target;
  auto deadline = print_path::parse_write_deadline(lookup("DOS_PRINTER_TIMEOUT_S").value_or(""));
  if (auto* error = std::get_if<print_path::SettingError>(&deadline)) {
    reading.problems.push_back(error->line);
  } else {
    reading.settings.printer_write_deadline = std::get<std::chrono::milliseconds>(deadline);
  }
}

}  // namespace

SettingsReading read_settings(const EnvironmentLookup& lookup) {
  SettingsReading reading;
  read_drives(lookup, reading);
  read_printer(lookup, reading);
  read_memory(lookup, reading);
  read_poll_cost(lookup, reading);
  return reading;
}

SettingsReading read_settings_from_environment() { return read_settings(host::environment_variable); }

}  // namespace dos
