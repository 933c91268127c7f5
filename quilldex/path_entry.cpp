#include "quilldex/path_entry.h"

#include "console/console.h"
#include "console/system_services.h"
#include "quilldex/error_display.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/screen_images.h"
#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

constexpr int prompt_column = 12;
constexpr int source_row = 10;
constexpr int destination_row = 16;
constexpr int path_field_width = 60;

bool StartsBlank(std::string_view path) { return path.empty() || path.front() == ' '; }

bool CharacterIs(std::string_view path, std::size_t position, char wanted) {
  return position < path.size() && path[position] == wanted;
}

std::string CutAtBlank(std::string path) {
  std::size_t blank = path.find(' ');
  if (blank != std::string::npos) {
    path.resize(blank);
  }
  return path;
}

void AppendBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') {
    Append(path, "\\", path_length);
  }
}

void InsertLeadingBackslash(std::string& path) {
  if (!CharacterIs(path, 1, ':') && !CharacterIs(path, 0, '\\')) {
    Insert(path, 0, "\\", path_length);
  }
}

// The start directory: the current one of the current drive.
std::string StartDirectory() { return CutTo(dos::current_directory(0), path_length); }

// Enters the directory of `path` (without its trailing "\"). Yields whether
// it passed; result_code keeps the outcome, and a failure is displayed with
// `invalid_code` standing for a path that does not exist.
bool DirectoryPasses(const std::string& path, int invalid_code, int& result_code) {
  result_code = dos::change_directory(std::string_view(path).substr(0, path.size() - 1));
  if (result_code == dos::result::success) {
    return true;
  }
  if (result_code == dos::result::path_not_found) {
    if (dos::current_directory(0) == path) {
      result_code = dos::result::success;
      return true;
    }
    result_code = invalid_code;
  }
  ShowError(result_code);
  return false;
}

void ShowEntryScreen(FormState& form) {
  dos::move_cursor(1, 1);
  dos::clear_to_end_of_line();
  ShowScreenImage(PathEntryImage);
  EnableEscape(form);
  dos::set_text_colour(7);
  dos::set_text_background(0);
}

bool LeftByAbort(const FormState& form) { return static_cast<std::int8_t>(form.ReadExitCode) > 0; }

}  // namespace

std::string NormalizeSourcePath(std::string_view entered, std::string_view start_directory) {
  std::string path = StartsBlank(entered) ? CutTo(start_directory, path_length) : CutTo(entered, path_length);
  InsertLeadingBackslash(path);
  path = CutAtBlank(path);
  AppendBackslash(path);
  return UpCaseText(path);
}

std::string NormalizeDestinationPath(std::string_view entered, std::string_view normalized_source) {
  std::string path;
  if (StartsBlank(entered)) {
    path = CutTo(normalized_source, path_length);
  } else {
    path = CutAtBlank(CutTo(entered, path_length));
    AppendBackslash(path);
  }
  InsertLeadingBackslash(path);
  if (CharacterIs(path, 1, ':') && !CharacterIs(path, 2, '\\')) {
    Insert(path, 2, "\\", path_length);
  }
  return UpCaseText(path);
}

int EnterPaths(Quilldex& program) {
  std::string& source_path = program.SourcePath;
  std::string& destination_path = program.DestinationPath;
  std::string start_directory = StartDirectory();
  int result_code = dos::result::success;
  for (;;) {
    ShowEntryScreen(program.Form);
    SayGet(program.Form, program.Error, prompt_column, source_row, " ", source_path, character_field_kind,
           path_field_width, 0);
    SayGet(program.Form, program.Error, prompt_column, destination_row, " ", destination_path, character_field_kind,
           path_field_width, 0);
    ReadGets(program.Form);
    if (LeftByAbort(program.Form)) {
      return program_aborted;
    }
    source_path = NormalizeSourcePath(source_path, start_directory);
    destination_path = NormalizeDestinationPath(destination_path, source_path);
    bool source_passed = DirectoryPasses(source_path, invalid_source_path, result_code);
    bool destination_passed = DirectoryPasses(destination_path, invalid_destination_path, result_code);
    int restored = dos::change_directory(start_directory);
    if (restored != dos::result::success) {
      ReportRuntimeError(restored, "EnterPaths");
    }
    dos::set_text_colour(7);
    dos::set_text_background(0);
    if (source_passed && destination_passed) {
      return result_code;
    }
  }
}

}  // namespace quilldex
