#pragma once

// The first parallel printer as the platform settings name it:
//   DOS_LPT1                a file path           bytes appended to the file
//                           |COMMAND              bytes piped to /bin/sh -c COMMAND
//                           tcp:HOST:PORT         a raw network printer socket
//                                                 (HOST a name, an IPv4 address
//                                                 or an IPv6 one in brackets)
//                           pdf:FILE              each job's pages as a PDF
//                                                 replacing FILE
//                           pdf:FOLDER/           each job a new PDF in FOLDER
//                           pdf:|COMMAND          each job's PDF piped to
//                                                 /bin/sh -c COMMAND
//                           png:FILE, png:FOLDER/ the same as PNG images, one
//                                                 a page
//   DOS_PRINTER_TIMEOUT_S   seconds a printer may take no byte before its job
//                           ends as a printer error (10 unless set)
// Every program reads them with the one parser here.

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "page_render/page_renderer.h"

namespace print_path {

enum class PrinterKind { none, file, command, network, pages };

struct PrinterTarget {
  PrinterKind kind = PrinterKind::none;
  std::string setting{};                                               // the value as given, for messages
  std::string path{};                                                  // file; pages: a file, or a folder ending in "/"
  std::string command{};                                               // command; pages: empty unless piped
  std::string host{};                                                  // network, without brackets
  std::string port{};                                                  // network, digits
  page_render::PageFormat page_format = page_render::PageFormat::pdf;  // pages
};

// A pages target whose path names a folder: each job is a new file there.
bool is_folder_target(const PrinterTarget& target);

// Ends every line of a bad DOS_LPT1 setting.
inline constexpr std::string_view allowed_printer_targets =
    "allowed: a file path, |COMMAND, tcp:HOST:PORT, pdf:FILE, pdf:FOLDER/, pdf:|COMMAND, png:FILE or png:FOLDER/";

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
// command whose program is not on PATH, a host that does not resolve within
// the time limit. Empty when nothing stands in the way.
std::string printer_target_problem(const PrinterTarget& target,
                                   std::chrono::milliseconds time_limit = default_write_deadline);

}  // namespace print_path
