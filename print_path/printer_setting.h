#pragma once

// The first parallel printer as the platform settings name it:
//   DOS_LPT1                a file path           bytes appended to the file
//                           |COMMAND              bytes piped to /bin/sh -c COMMAND
//                           tcp:HOST:PORT         a raw network printer socket
//                                                 (HOST a name, an IPv4 address
//                                                 or an IPv6 one in brackets)
//   DOS_PRINTER_TIMEOUT_S   seconds a printer may take no byte before its job
//                           ends as a printer error (10 unless set)
// Every program reads them with the one parser here.

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace print_path {

enum class PrinterKind { none, file, command, network };

struct PrinterTarget {
  PrinterKind kind = PrinterKind::none;
  std::string setting{};  // the value as given, for messages
  std::string path{};     // file
  std::string command{};  // command
  std::string host{};     // network, without brackets
  std::string port{};     // network, digits
};

// One line naming the setting, the value and what is allowed.
struct SettingError {
  std::string line{};
};

inline constexpr std::chrono::milliseconds default_write_deadline{10000};

std::variant<PrinterTarget, SettingError> parse_printer_setting(std::string_view value);
// The empty value gives the default.
std::variant<std::chrono::milliseconds, SettingError> parse_write_deadline(std::string_view value);

struct PrinterSettings {
  PrinterTarget target{};
  std::chrono::milliseconds write_deadline = default_write_deadline;
};

// DOS_LPT1 and DOS_PRINTER_TIMEOUT_S from the environment, checked.
std::variant<PrinterSettings, SettingError> printer_settings_from_environment();

// Why the printer cannot take a job, without sending it anything: no target,
// a file whose folder is missing or not writable or a read-only file, a
// command whose program is not on PATH, a host that does not resolve. Empty
// when nothing stands in the way.
std::string printer_target_problem(const PrinterTarget& target);

}  // namespace print_path
