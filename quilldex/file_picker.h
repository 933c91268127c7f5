// Choosing the table: a boxed, scrolling, alphabetical list of the tables in
// the source directory, and the names of the table and of the text file
// derived from the choice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quilldex/fatal_error.h"

namespace quilldex {

struct Quilldex;

struct PickWindowFrame {
  int left = 10;
  int top = 10;
  int right = 30;
  int bottom = 20;
  int style = 1;
  std::string title;
};

struct PickerState {
  PickWindowFrame PickWindow;
  std::string PickMask;  // at most 60 characters
};

inline constexpr std::int32_t list_left_by_escape = 0;
inline constexpr std::int32_t screen_not_saved = -3;

// Edges are put in order and held on the screen; an unknown style becomes 1.
void SetPickWindow(PickerState& picker, int left, int top, int right, int bottom, int style, std::string_view title);

using ItemText = std::function<std::string(std::int32_t index)>;
// Shows the items first to last in the pick window with the bar on
// `initial`; yields the chosen index, 0 for Esc, or -3 when the screen under
// the box could not be saved.
std::int32_t PickFromList(const PickerState& picker, const ItemText& item_text, std::int32_t first, std::int32_t last,
                          std::int32_t initial);

// The chosen file's path, or empty when nothing was chosen.
std::string PickFile(PickerState& picker, FatalError& error, std::string_view mask);

// The destination, the table's name (after its last `separator`) up to its
// first "." and "PRN".
std::string FullOutputName(std::string_view destination_path, std::string_view table_name, char separator);
// The same for DOS paths, cut to a path's greatest length.
std::string OutputNameFor(std::string_view destination_path, std::string_view table_name);

// Sets TableName and OutputName from the table chosen in SourcePath, for
// DestinationPath. Yields 253 when no table was chosen, 251 when the output
// name would not fit into a path, else ResultCode.
int SelectTable(Quilldex& program);

}  // namespace quilldex
