#include "quilldex/export_flow.h"

#include <string>
#include <utility>

#include "console/console.h"
#include "console/system_services.h"
#include "quilldex/dbf_table.h"
#include "quilldex/field_entry.h"
#include "quilldex/file_picker.h"
#include "quilldex/path_entry.h"
#include "quilldex/record_export.h"
#include "quilldex/screen_images.h"
#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

constexpr int message_column = 14;
constexpr int message_row = 13;
constexpr int last_waiting_code = 251;  // the error display waits for Esc up to this code

// Everything one run of the program keeps; a run starts with a fresh one.
struct Quilldex {
  int ResultCode = 0;
  bool ExitRequested = false;
  std::string SourcePath;       // kept from one conversion to the next
  std::string DestinationPath;  // kept from one conversion to the next
  std::string TableName;
  std::string OutputName;
  DbfTable Table;
  OutputFile Output;
  FatalError Error;
  FormState Form;
  PickerState Picker;
};

constexpr std::pair<int, std::string_view> error_messages[] = {
    {0, "No Error"},
    {1, "Invalid Function Number"},
    {2, "File Not Found"},
    {3, "Invalid Path Specification"},
    {4, "Too Many Open Files"},
    {5, "Access Denied"},
    {12, "Invalid File Access Code"},
    {15, "Invalid Drive Number"},
    {101, "Disk Write Error"},
    {105, "File Not Open for Output"},
    {invalid_source_path, "Invalid Path for Source File"},
    {invalid_destination_path, "Invalid Path for Destination File"},
    {program_aborted, "Program Aborted"},
    {no_table_chosen, "File Not Found"},
};

constexpr std::pair<int, std::string_view> fatal_error_texts[] = {
    {1, "Invalid DOS function code"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Disk sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {not_a_dbase_file, "Not a dBASE data file"},
    {invalid_field_type, "Invalid database field type encountered"},
    {request_beyond_range, "Request beyond range"},
    {unexpected_end_of_file, "End of file found unexpectedly"},
    {insufficient_memory, "Insufficient memory"},
};

template <std::size_t Size>
std::string_view LookUp(const std::pair<int, std::string_view> (&table)[Size], int code, std::string_view otherwise) {
  for (const auto& [listed_code, text] : table) {
    if (listed_code == code) return text;
  }
  return otherwise;
}

[[noreturn]] void WriteReportAndEnd(FatalError& error) {
  dos::console_write("\a\r\n");
  dos::console_write("Program halted.\r\n");
  dos::console_print("Error # %3d (", error.ErrorCode);
  dos::console_write(FatalErrorText(error.ErrorCode));
  dos::console_write(")\r\n");
  dos::console_write(error.ErrorDetail);
  dos::console_write("\r\n");
  error.ErrorDetail.clear();
  dos::exit_program(error.ErrorCode);
}

void DrawErrorDisplay(std::string_view message) {
  dos::move_cursor(1, 1);
  dos::clear_to_end_of_line();
  ShowScreenImage(ErrorImage);
  dos::set_text_colour(7);
  dos::set_text_background(0);
  dos::move_cursor(message_column, message_row);
  dos::console_write(message);
  dos::set_text_colour(7);
  dos::set_text_background(0);
}

// Reads a whole key; yields its character, 0 for a key without one.
int ReadWholeKey() {
  int key = dos::read_key();
  if (key == 0) dos::read_key();
  return key;
}

// Creates or empties the output file; the program cannot go on without it.
void CreateOutput(Quilldex& program) {
  int result = CreateOutputFile(program.Output, program.OutputName);
  if (result != dos::result::success) ReportRuntimeError(result, "CreateOutputFile");
}

// One conversion, from the path entry to the finished screen. Yields
// false when the program is to end after it.
bool ConvertOneTable(Quilldex& program) {
  EnterPaths(program.Form, program.Error, program.ResultCode, program.SourcePath, program.DestinationPath);
  if (program.ResultCode == program_aborted) {
    ShowError(program_aborted);
    return false;
  }
  SelectTable(program.Picker, program.Error, program.SourcePath, program.DestinationPath, program.TableName,
              program.OutputName, program.ResultCode);
  if (program.ResultCode == no_table_chosen) {
    ShowError(no_table_chosen);
    return false;
  }
  CreateOutput(program);
  program.Table.Name = CutTo(program.TableName, table_name_length);
  OpenDbf(program.Table, program.Error);
  if (program.Table.RecordCount > 0) ExportTable(program.Table, program.Output, program.Error, program.ResultCode);
  CloseDbf(program.Table, program.Error);
  // The last buffered part reaches the disk only here; its failure counts
  // like any other failed write.
  int closed = CloseOutputFile(program.Output);
  if (program.ResultCode == dos::result::success) program.ResultCode = closed;
  if (program.ResultCode != dos::result::success) {
    ShowError(program.ResultCode);
    return false;
  }
  program.ExitRequested = ShowFinishedScreen() == FinishedChoice::exit_program;
  if (program.ExitRequested) ShowFinalScreen();
  return !program.ExitRequested;
}

}  // namespace

void Fail(FatalError& error, int code, std::string_view detail) {
  error.ErrorCode = code;
  error.ErrorDetail = CutTo(detail, string_length);
  WriteReportAndEnd(error);
}

void ReportFatalError(FatalError& error) {
  if (error.ErrorCode == 0) return;
  WriteReportAndEnd(error);
}

void ReportRuntimeError(int code, std::string_view place) {
  dos::console_print("Runtime error %d at ", code);
  dos::console_write(place);
  dos::console_write(".\r\n");
  dos::exit_program(code);
}

std::string_view FatalErrorText(int code) { return LookUp(fatal_error_texts, code, "Undefined error"); }

std::string_view ErrorMessage(int code) { return LookUp(error_messages, code, "Unspecified Dos Error"); }

void ShowError(int code) {
  for (;;) {
    DrawErrorDisplay(ErrorMessage(code));
    if (code > last_waiting_code) return;
    if (ReadWholeKey() == dos::escape_key) return;
  }
}

void ShowHelpScreen() {
  dos::clear_window();
  do {
    ShowScreenImage(HelpImage);
  } while (ReadWholeKey() != dos::escape_key);
}

FinishedChoice ShowFinishedScreen() {
  dos::clear_window();
  ShowScreenImage(FinishedImage);
  return ReadWholeKey() == dos::escape_key ? FinishedChoice::exit_program : FinishedChoice::another_table;
}

void ShowFinalScreen() {
  dos::clear_window();
  ShowScreenImage(FinalImage);
}

void RunQuilldex() {
  Quilldex program;
  dos::clear_window();
  ShowHelpScreen();
  while (ConvertOneTable(program)) {
  }
  dos::exit_program(0);
}

}  // namespace quilldex
