#pragma once

// One job to the printer that a PrinterTarget names (for the pdf: and png:
// printers, the jobs of page_jobs.h). The bytes are collected and written in
// large blocks; a printer that takes no byte for the write
// deadline fails the job, as does one that cannot be reached or goes away.
// Every failure, and every line a print command writes on its standard
// error, is kept as a printer message for the program to show when it ends.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "print_path/file_descriptor.h"
#include "print_path/printer_setting.h"

namespace print_path {

class PageJobs;

class PrinterConnection {
 public:
  // Opens the printer; a printer that cannot be opened is failed() at once.
  PrinterConnection(const PrinterTarget& target, std::chrono::milliseconds write_deadline);
  PrinterConnection(const PrinterConnection&) = delete;
  PrinterConnection& operator=(const PrinterConnection&) = delete;
  ~PrinterConnection();

  // False once the printer has failed: what follows is lost.
  bool write(std::span<const std::uint8_t> bytes);
  // A byte of a print that ends with its finish: it may wait for a block
  // to fill, for the next write or for the finish, on any printer.
  bool write_byte(std::uint8_t value);
  // Writes what is collected, closes the printer and waits for a command
  // to end (up to the write deadline). True when the whole job went out.
  bool finish();
  bool failed() const { return failed_; }

 private:
  void open(const PrinterTarget& target);
  void start_command(const std::string& command);
  bool flush();
  bool hand_over_bytes();
  void fail(const std::string& reason);
  void end_command();

  std::string setting_{};
  std::chrono::milliseconds write_deadline_{};
  FileDescriptor output_{};
  bool output_is_socket_ = false;
  pid_t command_process_ = -1;
  FileDescriptor command_messages_{};  // the command's standard error
  std::unique_ptr<PageJobs> page_jobs_{};
  std::vector<std::uint8_t> pending_{};
  bool failed_ = false;
  bool finished_ = false;
};

// The printer messages kept since the last call, oldest first, one line each.
std::vector<std::string> take_printer_messages();
void note_printer_message(const std::string& line);

}  // namespace print_path
