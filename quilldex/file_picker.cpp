#include "quilldex/file_picker.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/system_services.h"
#include "quilldex/boxed_windows.h"
#include "quilldex/error_display.h"
#include "quilldex/key_tables.h"
#include "quilldex/quilldex_state.h"
#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

// The list's own key codes; keys with a character keep theirs, so Ctrl-E
// acts as Up, Ctrl-X as Down, Ctrl-R as PgUp, Ctrl-C as PgDn, Ctrl-A as Home
// and the character 255 as End.
namespace list_key {
constexpr int nothing = 0;
constexpr int home = 1;
constexpr int page_down = 3;
constexpr int up = 5;
constexpr int enter = 13;
constexpr int page_up = 18;
constexpr int down = 24;
constexpr int escape = 27;
constexpr int end = 255;
}  // namespace list_key

constexpr std::uint8_t up_arrow = 0x18;
constexpr std::uint8_t down_arrow = 0x19;
constexpr std::uint8_t sharp_s = 225;
constexpr int names_box_width = 15;      // a blank and an 8.3 name inside the frame
constexpr std::size_t entry_bytes = 13;  // an 8.3 name and its end mark

// Keys without a character, as the list's codes; Left, Right and the rest
// do nothing here.
constexpr ScanCodeKey list_keys[] = {
    {dos::scan_code::up, list_key::up},           {dos::scan_code::down, list_key::down},
    {dos::scan_code::page_up, list_key::page_up}, {dos::scan_code::page_down, list_key::page_down},
    {dos::scan_code::home, list_key::home},       {dos::scan_code::end, list_key::end},
};

int ReadListKey() {
  int key = dos::read_key();
  if (key != 0) {
    return key;
  }
  return TranslateScanCode(list_keys, dos::read_key(), list_key::nothing);
}

bool IsSearchCharacter(std::uint8_t character) {
  return (character >= 33 && character <= 96) || (character >= 123 && character <= 126);
}

void DiscardWaitingKeys() {
  while (dos::key_pending()) {
    dos::read_key();
  }
}

// The scrolling list inside the pick window. Items are numbered as given;
// the rows show top_item_ to bottom_item_.
class ListBox {
 public:
  ListBox(const PickWindowFrame& frame, const ItemText& item_text, std::int32_t first, std::int32_t last)
      : frame_(frame), item_text_(item_text), first_(first), last_(last) {}

  std::int32_t Run(std::int32_t initial) {
    DrawPage(std::max(first_, initial - VisibleRows() / 2));
    current_ = initial;
    ShowBar();
    for (;;) {
      ShowScrollMarks();
      int key = ReadListKey();
      switch (key) {
        case list_key::enter:
          return current_;
        case list_key::escape:
          return list_left_by_escape;
        case list_key::up:
          Up();
          break;
        case list_key::down:
          Down();
          break;
        case list_key::page_up:
          Repeat(&ListBox::Up);
          break;
        case list_key::page_down:
          Repeat(&ListBox::Down);
          break;
        case list_key::home:
          Home();
          break;
        case list_key::end:
          End();
          break;
        default:
          if (IsSearchCharacter(UpCaseChar(static_cast<std::uint8_t>(key)))) {
            Search(UpCaseChar(static_cast<std::uint8_t>(key)));
          }
      }
    }
  }

 private:
  int VisibleRows() const { return frame_.bottom - frame_.top - 1; }
  int InnerWidth() const { return frame_.right - frame_.left - 1; }
  int RowOf(std::int32_t item) const { return frame_.top + 1 + static_cast<int>(item - top_item_); }

  void DrawItem(std::int32_t item) {
    std::string text = item_text_(item).substr(0, static_cast<std::size_t>(std::max(InnerWidth(), 0)));
    PutTextAt(frame_.left + 1, RowOf(item), text);
  }

  void DrawPage(std::int32_t top_item) {
    top_item_ = top_item;
    bottom_item_ = std::min<std::int32_t>(top_item_ + VisibleRows() - 1, last_);
    for (std::int32_t item = top_item_; item <= bottom_item_; ++item) {
      DrawItem(item);
    }
  }

  void ShowBar() { PaintAttribute(frame_.left + 1, RowOf(current_), InnerWidth(), GetAttribute); }
  void RemoveBar() { PaintAttribute(frame_.left + 1, RowOf(current_), InnerWidth(), SayAttribute); }

  void ShowScrollMarks() {
    if (last_ - first_ + 1 <= VisibleRows()) {
      return;
    }
    std::uint8_t line = HorizontalCharacter(frame_.style);
    char marks[2] = {static_cast<char>(current_ == first_ ? line : up_arrow),
                     static_cast<char>(current_ == last_ ? line : down_arrow)};
    PutCells(frame_.right - 2, frame_.bottom, std::string_view(marks, 2), SayAttribute);
  }

  // Scrolls the inside of the box through the console window: a line
  // inserted at its first row, or a line feed at its last.
  enum class Scroll { rows_down, rows_up };
  void ScrollInside(Scroll direction) {
    dos::TextWindow previous = dos::current_window();
    dos::set_window(frame_.left + 1, frame_.top + 1, frame_.right - 1, frame_.bottom - 1);
    if (direction == Scroll::rows_down) {
      dos::move_cursor(1, 1);
      dos::insert_line();
    } else {
      dos::move_cursor(1, VisibleRows());
      dos::console_write("\n");
    }
    dos::set_window(previous.left, previous.top, previous.right, previous.bottom);
  }

  void Up() {
    RemoveBar();
    current_ = std::max(current_ - 1, first_);
    if (current_ < top_item_) {
      ScrollInside(Scroll::rows_down);
      --top_item_;
      --bottom_item_;
      DrawItem(top_item_);
    }
    ShowBar();
  }

  void Down() {
    RemoveBar();
    current_ = std::min(current_ + 1, last_);
    if (current_ > bottom_item_) {
      bottom_item_ = std::min(bottom_item_ + 1, last_);
      ++top_item_;
      ScrollInside(Scroll::rows_up);
      DrawItem(bottom_item_);
    }
    ShowBar();
  }

  void Repeat(void (ListBox::*step)()) {
    for (int row = 0; row < VisibleRows(); ++row) {
      (this->*step)();
    }
  }

  void Home() {
    RemoveBar();
    DrawBox(frame_.left + 1, frame_.top + 1, frame_.right - 1, frame_.bottom - 1, no_border_style, "");
    DrawPage(first_);
    current_ = first_;
    ShowBar();
  }

  void End() {
    while (current_ != last_ && !dos::key_pending()) {
      Down();
    }
  }

  bool Matches(std::uint8_t wanted) const {
    std::string text = item_text_(current_);
    std::size_t start = text.find_first_not_of(' ');
    return start != std::string::npos && UpCaseChar(static_cast<std::uint8_t>(text[start])) == wanted;
  }

  // Walks down to the next item that begins with the character, wrapping to
  // the top once; a key pressed during the first walk stops it there.
  void Search(std::uint8_t wanted) {
    std::int32_t start = current_;
    for (;;) {
      Down();
      if (Matches(wanted)) {
        return;
      }
      if (current_ == last_) {
        break;
      }
      if (dos::key_pending()) {
        DiscardWaitingKeys();
        return;
      }
    }
    Home();
    while (!Matches(wanted) && current_ != start) {
      Down();
    }
  }

  const PickWindowFrame& frame_;
  const ItemText& item_text_;
  std::int32_t first_ = 1;
  std::int32_t last_ = 1;
  std::int32_t current_ = 1;
  std::int32_t top_item_ = 1;
  std::int32_t bottom_item_ = 1;
};

// ---- The file list

std::string_view EntryName(const dos::MemoryBlock& entry) {
  const char* name = reinterpret_cast<const char*>(entry.data());
  return {name, strnlen(name, entry_bytes)};
}

using FileEntries = std::vector<dos::MemoryBlock>;

std::string Trimmed(std::string_view text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    return "";
  }
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// The country code of the environment: its first three characters once
// the blanks are removed, without leading zeros.
bool GermanCountry() {
  std::string country = dos::environment("COUNTRY");
  std::erase(country, ' ');
  country = country.substr(0, 3);
  country.erase(0, country.find_first_not_of('0'));
  return country == "49";
}

std::string CanonicalMask(std::string_view mask) {
  std::string canonical = UpCaseText(Trimmed(mask));
  if (!GermanCountry()) {
    return canonical;
  }
  std::string spelled;
  for (char character : canonical) {
    if (static_cast<std::uint8_t>(character) == sharp_s) {
      Append(spelled, "SS", path_length);
    } else {
      Append(spelled, std::string_view(&character, 1), path_length);
    }
  }
  return spelled;
}

bool Listed(const dos::FoundEntry& found) {
  // Read-only tables are listed: a table is only ever read.
  constexpr std::uint8_t left_out =
      dos::attribute::hidden | dos::attribute::system | dos::attribute::volume_label | dos::attribute::directory;
  return (found.attributes & left_out) == 0;
}

void AddEntry(FileEntries& entries, FatalError& error, std::string_view name) {
  dos::MemoryBlock entry;
  if (entry_bytes < dos::largest_free_block()) {
    entry = dos::allocate(entry_bytes);
  }
  if (!entry) {
    Fail(error, insufficient_memory, "[PickFile]");
  }
  std::memcpy(entry.data(), name.data(), std::min(name.size(), entry_bytes - 1));
  entries.push_back(std::move(entry));
}

FileEntries ListFiles(FatalError& error, const std::string& search_mask) {
  FileEntries entries;
  dos::FoundEntry found;
  for (int result = dos::find_first(search_mask, 0, found); result == dos::result::success;
       result = dos::find_next(found)) {
    if (Listed(found)) {
      AddEntry(entries, error, found.name);
    }
  }
  std::sort(entries.begin(), entries.end(), [](const dos::MemoryBlock& one, const dos::MemoryBlock& other) {
    return EntryName(one) < EntryName(other);
  });
  return entries;
}

// One row per file, as narrow as a name allows unless the title needs
// the window's full width.
PickWindowFrame FittedBox(const PickWindowFrame& window, std::size_t file_count) {
  PickWindowFrame box = window;
  int files = static_cast<int>(file_count);
  if (files >= 1 && box.bottom - box.top > files) {
    box.bottom = box.top + files + 1;
  }
  box.right = box.left + names_box_width;
  if (static_cast<int>(box.title.size()) > box.right - box.left - 1 && window.right > box.right) {
    box.right = window.right;
  }
  return box;
}

// Blank keys without a character are read whole, so that their scan code is
// never taken for Esc.
void WaitForEscape() {
  for (;;) {
    int key = dos::read_key();
    if (key == 0) {
      dos::read_key();
    } else if (key == dos::escape_key) {
      return;
    }
  }
}

void ShowNoFiles(const PickWindowFrame& box) {
  SavedRegion region;
  SaveRegion(box.left, box.top, box.right, box.bottom, region);
  DrawBox(box.left, box.top, box.right, box.top + 2, box.style, "Press <Esc>");
  PutTextAt(box.left + 1, box.top + 1, "No Files");
  WaitForEscape();
  RestoreRegion(region);
}

std::string ChooseFile(const PickerState& picker, const FileEntries& entries, const std::string& directory) {
  int inner_width = picker.PickWindow.right - picker.PickWindow.left - 1;
  ItemText item_text = [&entries, inner_width](std::int32_t index) {
    std::string text = " ";
    text.append(EntryName(entries[static_cast<std::size_t>(index - 1)]));
    if (static_cast<int>(text.size()) < inner_width) {
      text.resize(static_cast<std::size_t>(inner_width), ' ');
    }
    return text;
  };
  std::int32_t chosen = PickFromList(picker, item_text, 1, static_cast<std::int32_t>(entries.size()), 1);
  if (chosen < 1) {
    return "";
  }
  std::string name(EntryName(entries[static_cast<std::size_t>(chosen - 1)]));
  std::erase(name, ' ');
  return directory + name;
}

}  // namespace

void SetPickWindow(PickerState& picker, int left, int top, int right, int bottom, int style, std::string_view title) {
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
  left = std::max(left, 1);
  right = std::min(right, dos::screen_columns);
  if (style != no_border_style && style != single_line_style && style != double_line_style) {
    style = single_line_style;
  }
  picker.PickWindow = {left, top, right, bottom, style, CutTo(title, string_length)};
}

std::int32_t PickFromList(const PickerState& picker, const ItemText& item_text, std::int32_t first, std::int32_t last,
                          std::int32_t initial) {
  const PickWindowFrame& box = picker.PickWindow;
  dos::TextWindow window = dos::current_window();
  int cursor_column = dos::cursor_column();
  int cursor_row = dos::cursor_row();
  if (first > last) {
    std::swap(first, last);
  }
  initial = std::clamp(initial, first, last);
  SavedRegion region;
  SaveRegion(box.left, box.top, box.right, box.bottom, region);
  if (!region.cells) {
    return screen_not_saved;
  }
  DrawBox(box.left, box.top, box.right, box.bottom, box.style, box.title);
  std::uint16_t cursor_shape = SaveCursorShape();
  HideCursor();
  std::int32_t chosen = ListBox(box, item_text, first, last).Run(initial);
  RestoreRegion(region);
  RestoreCursorShape(cursor_shape);
  dos::set_window(window.left, window.top, window.right, window.bottom);
  dos::move_cursor(cursor_column, cursor_row);
  return chosen;
}

std::string PickFile(PickerState& picker, FatalError& error, std::string_view mask) {
  std::string canonical = CanonicalMask(mask);
  // The folder the search lists, which ends where the platform's search
  // splits the mask: a "/" or a drive's ":" ends it as a backslash does.
  std::string directory = canonical.substr(0, canonical.find_last_of("\\/:") + 1);
  FileEntries entries = ListFiles(error, canonical);
  PickWindowFrame window = picker.PickWindow;
  picker.PickWindow = FittedBox(window, entries.size());
  std::string chosen;
  if (entries.empty()) {
    ShowNoFiles(picker.PickWindow);
  } else {
    chosen = ChooseFile(picker, entries, directory);
  }
  picker.PickWindow = window;
  return chosen;
}

std::string FullOutputName(std::string_view destination_path, std::string_view table_name, char separator) {
  std::size_t last_separator = table_name.find_last_of(separator);
  std::string_view name = last_separator == std::string_view::npos ? table_name : table_name.substr(last_separator + 1);
  std::size_t dot = name.find('.');
  std::string output(destination_path);
  output.append(name.substr(0, dot == std::string_view::npos ? name.size() : dot + 1));
  return output + "PRN";
}

std::string OutputNameFor(std::string_view destination_path, std::string_view table_name) {
  return CutTo(FullOutputName(destination_path, table_name, '\\'), path_length);
}

int SelectTable(Quilldex& program) {
  PickerState& picker = program.Picker;
  dos::clear_window();
  SetPickWindow(picker, 30, 10, 50, 24, double_line_style, "Select DBF File");
  picker.PickMask = CutTo(program.SourcePath + "*.DBF", path_length);
  program.TableName = CutTo(PickFile(picker, program.Error, picker.PickMask), path_length);
  if (program.TableName.empty()) {
    return no_table_chosen;
  }
  // A name cut to the string's length would be another file's.
  if (FullOutputName(program.DestinationPath, program.TableName, '\\').size() > path_length) {
    return invalid_destination_path;
  }
  program.OutputName = OutputNameFor(program.DestinationPath, program.TableName);
  return program.ResultCode;
}

}  // namespace quilldex
