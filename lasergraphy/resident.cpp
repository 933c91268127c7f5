#include "lasergraphy/resident.h"

#include <fcntl.h>
#include <sys/signalfd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "lasergraphy/graphics_print.h"
#include "lasergraphy/request_server.h"
#include "lasergraphy/resident_copy.h"
#include "lasergraphy/text_print.h"
#include "print_path/file_descriptor.h"
#include "print_path/printer_connection.h"
#include "print_path/request_socket.h"

namespace lasergraphy {
namespace {

namespace bios_offset = print_path::bios_offset;
using print_path::FileDescriptor;

constexpr std::uint16_t default_last_row = 24;
constexpr std::uint8_t control_strobe_set = 0x0D;
constexpr std::uint8_t control_strobe_clear = 0x0C;

std::uint16_t video_segment_for_mode(std::int16_t mode) {
  if (mode == 7) {
    return 0xB000;
  }
  if (mode < 7) {
    return 0xB800;
  }
  return 0xA000;
}

bool error_line_high(ResidentState& program) {
  const auto status_port = static_cast<std::uint16_t>(program.video_state.printer_port + 1);
  return port_in(program.machine, status_port) & status_error_line;
}

void read_video_state(ResidentState& program) {
  VideoState& video = program.video_state;
  const Machine& machine = program.machine;
  video.columns = read_bios_word(machine, bios_offset::columns);
  const std::uint8_t rows_minus_one = read_bios_byte(machine, bios_offset::rows_minus_one);
  video.last_row = rows_minus_one != 0 ? rows_minus_one : default_last_row;
  video.video_segment = video_segment_for_mode(video.mode);
  video.page_offset = read_bios_word(machine, bios_offset::page_offset);
}

void show_install_message(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void detach_standard_streams() {
  FileDescriptor null_device{::open("/dev/null", O_RDWR | O_CLOEXEC)};
  if (!null_device) {
    return;
  }
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ::dup2(null_device.get(), stream);
  }
}

// A SIGTERM or an interrupt reaches the copy as a readable descriptor, so
// that it ends between requests, with its socket and process id file gone.
FileDescriptor stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
  return FileDescriptor{::signalfd(-1, &signals, SFD_CLOEXEC)};
}

// The command returns to the shell at once while a background copy, in a
// session of its own, goes on serving the requests. The process id file
// names the copy before the command returns, as a service manager expects.
// The install ends only once the copy has left the terminal's session, so
// that closing the terminal right after it cannot take the copy with it.
bool wait_until_detached(const FileDescriptor& detached) {
  char signal_byte = 0;
  ssize_t got = 0;
  do {
    got = ::read(detached.get(), &signal_byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1;
}

int cannot_stay_resident(const std::string& directory) {
  std::perror("lasergraphy: cannot stay resident");
  remove_resident_files(directory);
  return EXIT_FAILURE;
}

int stay_resident(ResidentState& program, const std::string& directory, ClaimedCopy copy, FileDescriptor listening) {
  int detached[2];
  if (::pipe2(detached, O_CLOEXEC) != 0) {
    return cannot_stay_resident(directory);
  }
  FileDescriptor detached_reader(detached[0]);
  FileDescriptor detached_writer(detached[1]);
  const pid_t child = ::fork();
  if (child < 0) {
    return cannot_stay_resident(directory);
  }
  if (child > 0) {
    detached_writer.reset();
    if (!wait_until_detached(detached_reader)) {
      std::fprintf(stderr, "lasergraphy: the resident copy ended as it started\n");
      return EXIT_FAILURE;
    }
    if (!write_process_id(copy.process_id_file.get(), child)) {
      std::perror("lasergraphy: cannot write its process id");
    }
    show_install_message(install_message);
    return EXIT_SUCCESS;
  }
  detached_reader.reset();
  ::setsid();
  detach_standard_streams();
  const char signal_byte = 1;
  if (::write(detached_writer.get(), &signal_byte, 1) != 1) {
    return EXIT_FAILURE;
  }
  detached_writer.reset();
  // The lock on the process id file is let go only by the copy's exit, so
  // that a free lock means the copy has ended.
  copy.process_id_file.release();
  const FileDescriptor stop = stop_signals();
  write_record(program.job_record);
  serve_print_requests(program, listening.get(), stop.get());
  remove_resident_files(directory);
  return EXIT_SUCCESS;
}

int refuse(const std::string& problem) {
  std::fprintf(stderr, "lasergraphy: %s\n", problem.c_str());
  return EXIT_FAILURE;
}

}  // namespace

const std::array<PrintRoutine, video_mode_count> mode_handlers = {
    print_text_screen,      // 0: 40 x 25 text
    print_text_screen,      // 1: 40 x 25 text
    print_text_screen,      // 2: 80 x 25 text
    print_text_screen,      // 3: 80 x 25 text
    print_graphics_low,     // 4: 320 x 200, 4 colours
    print_graphics_low,     // 5: 320 x 200, 4 greys
    print_graphics_medium,  // 6: 640 x 200, 2 colours
    print_text_screen,      // 7: monochrome text
    nullptr,                // 8 to 12: not printed
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    print_graphics_low,     // 13: 320 x 200, 16 colours
    print_graphics_medium,  // 14: 640 x 200, 16 colours
    print_graphics_max,     // 15: 640 x 350 monochrome
    print_graphics_max,     // 16: 640 x 350, 16 colours
};

// The bytes go out in large blocks; a write that fails shows as the error
// line. Finishing the job is what writes a pdf: or png: printer's pages.
PortPrinter port_printer_for(const print_path::PrinterSettings& settings) {
  auto job = std::make_shared<std::optional<print_path::PrinterConnection>>();
  return PortPrinter{
      .open =
          [job, settings] {
            job->emplace(settings.target, settings.write_deadline);
            return !(*job)->failed();
          },
      .write_byte = [job](std::uint8_t value) { return (*job)->write_byte(value); },
      .close =
          [job] {
            const bool delivered = (*job)->finish();
            job->reset();
            return delivered;
          },
  };
}

bool enter_print_screen_handler(ResidentState& program) { return program.busy_flag.exchange(1) == 0; }

PrintEnd run_claimed_print(ResidentState& program, ScreenSnapshot snapshot) {
  begin_print(program.machine, std::move(snapshot));
  print_screen(program);
  const PrintEnd end = end_print(program.machine);
  program.busy_flag.store(0);
  return end;
}

HandlerOutcome print_screen_handler(ResidentState& program, ScreenSnapshot snapshot) {
  if (!enter_print_screen_handler(program)) {
    return HandlerOutcome::dropped;
  }
  run_claimed_print(program, std::move(snapshot));
  return HandlerOutcome::printed;
}

void print_screen(ResidentState& program) {
  VideoState& video = program.video_state;
  video.printer_port = read_bios_word(program.machine, bios_offset::printer_port);
  if (video.printer_port == 0) {
    return;
  }
  if (!error_line_high(program)) {
    return;
  }
  // The mode byte is sign-extended, so bytes 0x80 to 0xFF are refused too.
  video.mode = static_cast<std::int8_t>(read_bios_byte(program.machine, bios_offset::video_mode));
  if (static_cast<std::uint16_t>(video.mode) >= video_mode_count) {
    return;
  }
  read_video_state(program);
  const PrintRoutine routine = mode_handlers[static_cast<std::size_t>(video.mode)];
  if (routine != nullptr) {
    routine(program);
  }
}

// The busy wait has no time limit, as on the PC: a printer that stays busy
// without raising its error line holds the print.
void send_byte(ResidentState& program, std::uint8_t value) {
  const std::uint16_t data_port = program.video_state.printer_port;
  const auto status_port = static_cast<std::uint16_t>(data_port + 1);
  const auto control_port = static_cast<std::uint16_t>(data_port + 2);
  std::uint8_t status = port_in(program.machine, status_port);
  while (status & status_error_line) {
    if (status & status_busy_line) {
      port_out(program.machine, data_port, value);
      port_out(program.machine, control_port, control_strobe_set);
      port_out(program.machine, control_port, control_strobe_clear);
      return;
    }
    status = port_in(program.machine, status_port);
  }
}

void send_text(ResidentState& program, const char* text) {
  for (; *text != '\0'; ++text) {
    send_byte(program, static_cast<std::uint8_t>(*text));
  }
}

int install(ResidentState& program) {
  std::signal(SIGPIPE, SIG_IGN);
  const auto settings = print_path::printer_settings_from_environment();
  if (const auto* error = std::get_if<print_path::SettingError>(&settings)) {
    return refuse(error->line);
  }
  const auto& printer = std::get<print_path::PrinterSettings>(settings);
  const std::string problem = print_path::printer_target_problem(printer.target, printer.write_deadline);
  if (printer.target.kind == print_path::PrinterKind::none) {
    return refuse(problem);
  }
  if (!problem.empty()) {
    return refuse("the printer " + printer.target.setting + " cannot print: " + problem);
  }
  const std::string directory = print_path::request_directory_path();
  if (const std::string problem = print_path::prepare_private_directory(directory); !problem.empty()) {
    return refuse(problem);
  }
  ClaimedCopy copy = claim_resident_copy(directory);
  if (copy.already_installed) {
    return refuse("a copy is already installed; lasergraphy --stop ends it");
  }
  if (!copy.problem.empty()) {
    return refuse(copy.problem);
  }
  print_path::Listener listener = print_path::listen_for_requests(directory);
  if (!listener.socket) {
    return refuse(listener.problem);
  }
  program.machine.printer.target = port_printer_for(printer);
  program.job_record.printer = printer.target.setting;
  program.job_record.file_path = directory + "/" + std::string{job_record_file_name};
  return stay_resident(program, directory, std::move(copy), std::move(listener.socket));
}

int run_command(ResidentState& program, int argument_count, char** arguments) {
  if (argument_count == 1) {
    return install(program);
  }
  if (argument_count == 2 && std::string_view{arguments[1]} == "--stop") {
    return stop_resident_copy(print_path::request_directory_path());
  }
  if (argument_count == 2 && std::string_view{arguments[1]} == "--status") {
    return show_resident_status(print_path::request_directory_path());
  }
  std::fprintf(stderr,
               "Usage: lasergraphy            installs the print-screen handler\n"
               "       lasergraphy --stop     ends the installed copy\n"
               "       lasergraphy --status   shows the installed copy and its last jobs\n"
               "       lasergraphy --help | --version\n"
               "See the manual pages lasergraphy(1) and dos-utilities(7).\n");
  return 2;
}

}  // namespace lasergraphy
