#include "quilldex/field_entry.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/console.h"
#include "quilldex/boxed_windows.h"
#include "quilldex/key_tables.h"
#include "quilldex/short_strings.h"

namespace quilldex {
namespace {

// The editor's own key codes. Keys with a character keep their code, so
// the control characters act like the keys that share it (Ctrl-E as Up).
namespace code {
constexpr int nothing = 0;
constexpr int word_left = 1;         // Ctrl-A
constexpr int ctrl_right = 2;        // Ctrl-B, Ctrl-Right: no action in a character field
constexpr int to_last_field = 3;     // Ctrl-C
constexpr int right = 4;             // Ctrl-D
constexpr int up = 5;                // Ctrl-E
constexpr int word_right = 6;        // Ctrl-F
constexpr int delete_character = 7;  // Ctrl-G, Del
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int line_feed = 10;  // Ctrl-J
constexpr int home = 11;       // Ctrl-K
constexpr int enter = 13;
constexpr int quit = 17;            // Ctrl-Q
constexpr int to_first_field = 18;  // Ctrl-R, PgUp
constexpr int left = 19;            // Ctrl-S
constexpr int delete_word = 20;     // Ctrl-T
constexpr int undo = 21;            // Ctrl-U
constexpr int toggle_insert = 22;   // Ctrl-V, Ins
constexpr int finish = 23;          // Ctrl-W, Ctrl-End
constexpr int down = 24;            // Ctrl-X
constexpr int clear_to_end = 25;    // Ctrl-Y
constexpr int ctrl_left = 26;       // Ctrl-Z, Ctrl-Left: no action in a character field
constexpr int escape = 27;
constexpr int end = 240;
constexpr int page_down = 241;
}  // namespace code

constexpr int last_screen_column = 80;
constexpr int form_finished = 0;  // a field number outside every list

// Keys without a character, as the editor's codes. Function keys and the
// other keys have nothing bound and read as nothing.
constexpr ScanCodeKey editor_keys[] = {
    {dos::scan_code::up, code::up},
    {dos::scan_code::right, code::right},
    {dos::scan_code::down, code::down},
    {dos::scan_code::left, code::left},
    {dos::scan_code::insert, code::toggle_insert},
    {dos::scan_code::del, code::delete_character},
    {dos::scan_code::home, code::home},
    {dos::scan_code::end, code::end},
    {dos::scan_code::page_up, code::to_first_field},
    {dos::scan_code::page_down, code::page_down},
    {dos::scan_code::ctrl_end, code::finish},
    {dos::scan_code::ctrl_left, code::ctrl_left},
    {dos::scan_code::ctrl_right, code::ctrl_right},
};

// Tab has no action in a form; it is ignored like the other unbound keys.
int ReadEditorKey() {
  int key = dos::read_key();
  if (key == 0) {
    return TranslateScanCode(editor_keys, dos::read_key(), code::nothing);
  }
  if (key == code::tab) {
    return code::nothing;
  }
  return key;
}

bool IsLetterOrDigit(std::uint8_t character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9') || (character >= 128 && character <= 154) ||
         (character >= 160 && character <= 167);
}

std::string Padded(const std::string& value, int length) {
  std::string shown = value.substr(0, static_cast<std::size_t>(length));
  shown.resize(static_cast<std::size_t>(length), ' ');
  return shown;
}

void SetModeCursor(const FormState& form) {
  dos::set_cursor_shape(form.OverwriteMode ? overwrite_cursor_shape : insert_cursor_shape);
}

// Where editing goes after a key.
enum class Move { stay, forwards, backwards, to_first_field, to_last_field, finish };

// Edits one field of the form. Positions count from 0 within the field.
class FieldEditor {
 public:
  FieldEditor(FormState& form, GetField& field)
      : form_(form), field_(field), buffer_(Padded(*field.value, field.length)) {}

  // Yields the number of the field to edit next, or form_finished.
  int Run() {
    Redraw(0);
    Move move = Move::stay;
    while (move == Move::stay) {
      dos::move_cursor(field_.dataColumn + position_, field_.row);
      move = Act(ReadEditorKey());
      if (move == Move::stay && position_ >= field_.length) {
        move = Move::forwards;
      }
      if (move == Move::stay && position_ < 0) {
        move = Move::backwards;
      }
    }
    Store();
    return NextField(move);
  }

 private:
  int Last() const { return field_.length - 1; }
  bool BlankAt(int position) const { return buffer_[static_cast<std::size_t>(position)] == ' '; }
  std::uint8_t ActiveAttribute() const {
    return form_.ActiveAttribute != 0 ? form_.ActiveAttribute : field_.getAttribute;
  }

  void Redraw(int from) {
    PutCells(field_.dataColumn + from, field_.row, std::string_view(buffer_).substr(static_cast<std::size_t>(from)),
             ActiveAttribute());
  }

  void Store() {
    *field_.value = buffer_;
    PutCells(field_.dataColumn, field_.row, buffer_, field_.getAttribute);
  }

  int NextField(Move move) {
    int count = static_cast<int>(form_.GetList.size());
    switch (move) {
      case Move::forwards:
        return field_.index < count ? field_.index + 1 : form_finished;
      case Move::backwards:
        if (field_.index == 1) {
          form_.ReadExitCode = left_backwards;
        }
        return field_.index - 1;
      case Move::to_first_field:
        return count > 1 ? 1 : form_finished;
      case Move::to_last_field:
        return count > 1 ? count : form_finished;
      default:
        return form_finished;
    }
  }

  Move Finish(std::uint8_t exit_code) {
    form_.ReadExitCode = exit_code;
    return Move::finish;
  }

  Move Act(int key) {
    if (MoveCursor(key)) {
      return Move::stay;
    }
    if (std::optional<Move> move = LeaveField(key)) {
      return *move;
    }
    Edit(key);
    return Move::stay;
  }

  // The keys that move the cursor; a move past either end of the field
  // leaves it. Yields whether the key was one of them.
  bool MoveCursor(int key) {
    switch (key) {
      case code::up:
        position_ = -1;
        break;
      case code::down:
      case code::enter:
      case code::line_feed:
        position_ = field_.length;
        break;
      case code::left:
        --position_;
        break;
      case code::right:
        ++position_;
        break;
      case code::home:
        position_ = 0;
        break;
      case code::end:
        MoveToEnd();
        break;
      default:
        return false;
    }
    return true;
  }

  std::optional<Move> LeaveField(int key) {
    switch (key) {
      case code::to_first_field:
        return Move::to_first_field;
      case code::to_last_field:
        return Move::to_last_field;
      case code::finish:
        return Finish(left_forwards);
      case code::page_down:
        return Finish(left_by_page_down);
      case code::quit:
        return Finish(left_by_ctrl_q);
      case code::escape:
        return form_.EscapeEnabled ? Finish(left_by_escape) : Move::stay;
      default:
        return std::nullopt;
    }
  }

  void Edit(int key) {
    switch (key) {
      case code::toggle_insert:
        form_.OverwriteMode = !form_.OverwriteMode;
        SetModeCursor(form_);
        break;
      case code::delete_character:
        DeleteAtCursor();
        Redraw(0);
        break;
      case code::backspace:
        Backspace();
        break;
      case code::clear_to_end:
        ClearToEnd();
        break;
      case code::delete_word:
        DeleteWord();
        Redraw(0);
        break;
      case code::undo:
        Undo();
        break;
      case code::word_right:
        WordRight();
        break;
      case code::word_left:
        WordLeft();
        break;
      case code::nothing:
      case code::ctrl_right:
      case code::ctrl_left:
        break;
      default:
        Type(static_cast<char>(key));
    }
  }

  void MoveToEnd() {
    position_ = Last();
    while (position_ > 0 && BlankAt(position_ - 1)) {
      --position_;
    }
  }

  void DeleteAtCursor() {
    buffer_.erase(static_cast<std::size_t>(position_), 1);
    buffer_.push_back(' ');
  }

  void Backspace() {
    if (position_ == 0) {
      return;
    }
    --position_;
    DeleteAtCursor();
    Redraw(0);
  }

  void ClearToEnd() {
    std::fill(buffer_.begin() + position_, buffer_.end(), ' ');
    Redraw(position_);
  }

  // Deletes the blanks up to the next word, or the word from the cursor to
  // its end, stopping once a deletion no longer changes the field.
  void DeleteWord() {
    auto delete_changes = [this] {
      std::string before = buffer_;
      DeleteAtCursor();
      return buffer_ != before;
    };
    if (BlankAt(position_)) {
      while (BlankAt(position_) && delete_changes()) {
      }
      return;
    }
    DeleteAtCursor();
    while (IsLetterOrDigit(static_cast<std::uint8_t>(buffer_[static_cast<std::size_t>(position_)])) &&
           delete_changes()) {
    }
  }

  void Undo() {
    buffer_ = Padded(*field_.value, field_.length);
    position_ = 0;
    Redraw(0);
  }

  void WordRight() {
    if (position_ == Last()) {
      return;
    }
    int position = position_ + 1;
    while (position < Last() && !BlankAt(position)) {
      ++position;
    }
    ++position;
    while (position < Last() && BlankAt(position)) {
      ++position;
    }
    if (position > Last()) {
      position = Last();
    }
    if (BlankAt(position)) {
      int word_end = position - 1;
      while (word_end >= 0 && BlankAt(word_end)) {
        --word_end;
      }
      position = word_end >= 0 ? word_end : 0;
    }
    position_ = position;
  }

  // Three scans leftwards, each of at least one step unless already in
  // the first column: over a word, over the blanks before it, over the word
  // before those.
  void WordLeft() {
    if (position_ == 0) {
      return;
    }
    int position = position_;
    auto scan = [&](bool over_blanks) {
      if (position == 0) {
        return;
      }
      --position;
      while (position > 0 && BlankAt(position) == over_blanks) {
        --position;
      }
    };
    scan(false);
    scan(true);
    scan(false);
    if (BlankAt(position)) {
      ++position;
    }
    position_ = position;
  }

  void Type(char character) {
    if (form_.OverwriteMode) {
      buffer_[static_cast<std::size_t>(position_)] = character;
      PutCells(field_.dataColumn + position_, field_.row, std::string_view(&character, 1), ActiveAttribute());
    } else {
      buffer_.insert(static_cast<std::size_t>(position_), 1, character);
      buffer_.pop_back();
      Redraw(position_);
    }
    ++position_;
  }

  FormState& form_;
  GetField& field_;
  std::string buffer_;
  int position_ = 0;
};

void ShowField(const GetField& field) {
  std::string_view prompt(reinterpret_cast<const char*>(field.prompt.data()), field.promptLength);
  PutCells(field.column, field.row, prompt, field.sayAttribute);
  PutCells(field.dataColumn, field.row, Padded(*field.value, field.length), field.sayAttribute);
}

}  // namespace

void SayGet(FormState& form, FatalError& error, int column, int row, std::string_view prompt, std::string& value,
            std::uint8_t kind, int width, [[maybe_unused]] int decimals) {
  if (form.GetList.size() == most_fields) {
    dos::move_cursor(column, row);
    dos::console_write("Too many GETs\r\n");
    return;
  }
  prompt = prompt.substr(0, string_length);
  GetField field;
  field.prompt = dos::allocate(prompt.size() + 1);
  if (!field.prompt) {
    dos::move_cursor(column, row);
    Fail(error, insufficient_memory, "[SayGet]");
    return;
  }
  std::memcpy(field.prompt.data(), prompt.data(), prompt.size());
  field.promptLength = prompt.size();
  field.sayAttribute = form.SayAttribute;
  field.getAttribute = form.GetAttribute;
  field.row = row;
  field.column = column;
  field.dataColumn = column + static_cast<int>(prompt.size());
  field.value = &value;
  field.length = width != 0 ? width : static_cast<int>(std::min(value.size(), string_length));
  field.endColumn = field.dataColumn + field.length - 1;
  field.kind = kind;
  field.index = static_cast<int>(form.GetList.size()) + 1;
  ShowField(field);
  if (field.endColumn < last_screen_column) {
    dos::move_cursor(field.endColumn + 2, row);
  }
  form.GetList.push_back(std::move(field));
}

void EnableEscape(FormState& form) { form.EscapeEnabled = true; }

void ReadGets(FormState& form) {
  form.ReadExitCode = left_forwards;
  if (form.GetList.empty()) {
    return;
  }
  for (const GetField& field : form.GetList) {
    PutCells(field.dataColumn, field.row, Padded(*field.value, field.length), field.getAttribute);
  }
  std::uint16_t saved_shape = SaveCursorShape();
  SetModeCursor(form);
  int count = static_cast<int>(form.GetList.size());
  for (int number = 1; number >= 1 && number <= count;) {
    number = FieldEditor(form, form.GetList[static_cast<std::size_t>(number - 1)]).Run();
  }
  if (form.UnhighlightAfterRead) {
    for (const GetField& field : form.GetList) {
      PaintAttribute(field.dataColumn, field.row, field.length, field.sayAttribute);
    }
  }
  form.GetList.clear();
  dos::set_text_attribute(form.SayAttribute);
  RestoreCursorShape(saved_shape);
}

}  // namespace quilldex
