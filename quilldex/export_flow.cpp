#include "quilldex/export_flow.h"

#include "console/console.h"
#include "console/system_services.h"
#include "quilldex/error_display.h"
#include "quilldex/path_entry.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/screen_images.h"
#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

// Creates or empties the output file; the program cannot go on without it.
void CreateOutput(Quilldex& program) {
  int result = CreateOutputFile(program.Output, program.OutputName);
  if (result != dos::result::success) {
    ReportRuntimeError(result, "CreateOutputFile");
  }
}

// One conversion, from the path entry to the finished screen. Yields
// false when the program is to end after it.
bool ConvertOneTable(Quilldex& program) {
  program.ResultCode = EnterPaths(program);
  if (program.ResultCode == program_aborted) {
    ShowError(program_aborted);
    return false;
  }
  program.ResultCode = SelectTable(program);
  if (program.ResultCode == no_table_chosen) {
    ShowError(no_table_chosen);
    return false;
  }
  if (program.ResultCode == invalid_destination_path) {
    ShowError(invalid_destination_path);
    return true;
  }
  program.Table.Name = CutTo(program.TableName, table_name_length);
  // A table refused here leaves an output file of the same name as it was.
  OpenDbf(program.Table, program.Error);
  CreateOutput(program);
  if (program.Table.RecordCount > 0) {
    program.ResultCode = ExportTable(program);
  }
  CloseDbf(program.Table, program.Error);
  // The last buffered part reaches the disk only here; its failure counts
  // like any other failed write.
  int closed = CloseOutputFile(program.Output);
  if (program.ResultCode == dos::result::success) {
    program.ResultCode = closed;
  }
  if (program.ResultCode != dos::result::success) {
    ShowError(program.ResultCode);
    dos::exit_program(output_incomplete_exit_code);
  }
  program.ExitRequested = ShowFinishedScreen() == FinishedChoice::exit_program;
  if (program.ExitRequested) {
    ShowFinalScreen();
  }
  return !program.ExitRequested;
}

}  // namespace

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
