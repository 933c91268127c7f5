#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "console/screen/screen_state.h"
#include "host/formatted_text.h"

namespace dos {
namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t end_of_file_key = 26;  // Ctrl-Z

// Blanks `count` cells from the cell at `offset` on: the first is set, and
// each copy then doubles the blanked run.
void blank_run(ScreenState& state, std::size_t offset, std::size_t count) {
  if (count == 0) {
    return;
  }
  const auto first = state.screen.cells.begin() + static_cast<std::ptrdiff_t>(offset);
  first[0] = blank;
  first[1] = state.attribute;
  const std::size_t bytes = 2 * count;
  for (std::size_t done = 2; done < bytes; done *= 2) {
    std::copy_n(first, std::min(done, bytes - done), first + static_cast<std::ptrdiff_t>(done));
  }
}

void blank_cells(ScreenState& state, int row, int from_column, int to_column) {
  if (from_column <= to_column) {
    blank_run(state, cell_offset(from_column, row), static_cast<std::size_t>(to_column - from_column + 1));
  }
}

void copy_row(ScreenState& state, int from_row, int to_row) {
  const TextWindow& window = state.window;
  std::size_t width = static_cast<std::size_t>(window.right - window.left + 1) * 2;
  auto from = state.screen.cells.begin() + static_cast<std::ptrdiff_t>(cell_offset(window.left, from_row));
  std::copy_n(from, width, state.screen.cells.begin() + static_cast<std::ptrdiff_t>(cell_offset(window.left, to_row)));
}

int window_width(const TextWindow& window) { return window.right - window.left + 1; }
int window_height(const TextWindow& window) { return window.bottom - window.top + 1; }

// Scrolls the window up by `rows` rows at once; the rows that come in at
// the bottom are blank.
void scroll_window_up(ScreenState& state, int rows) {
  const TextWindow& window = state.window;
  rows = std::min(rows, window_height(window));
  if (window_width(window) == screen_columns) {
    // Rows as wide as the screen lie one after another: one move does it.
    auto cells = state.screen.cells.begin();
    std::copy(cells + static_cast<std::ptrdiff_t>(cell_offset(1, window.top + rows)),
              cells + static_cast<std::ptrdiff_t>(cell_offset(1, window.bottom + 1)),
              cells + static_cast<std::ptrdiff_t>(cell_offset(1, window.top)));
  } else {
    for (int row = window.top; row + rows <= window.bottom; ++row) {
      copy_row(state, row + rows, row);
    }
  }
  for (int row = window.bottom - rows + 1; row <= window.bottom; ++row) {
    blank_cells(state, row, window.left, window.right);
  }
}

void next_row(ScreenState& state) {
  if (state.cursor_row < window_height(state.window)) {
    ++state.cursor_row;
  } else {
    scroll_window_up(state, 1);
  }
}

bool is_control(std::uint8_t character) {
  constexpr std::uint32_t controls = 1u << bell | 1u << backspace | 1u << line_feed | 1u << carriage_return;
  return character < 32 && (controls >> character & 1u) != 0;
}

// A run of characters that are all placed, none of them a control
// character. Text that would scroll the window past the bottom scrolls it
// once by as many rows, and what scrolls out at the top is not placed: the
// cells come out as if each character had been written on its own.
void place_characters(ScreenState& state, int window_column, int window_row, std::string_view characters) {
  auto cell = state.screen.cells.begin() + static_cast<std::ptrdiff_t>(cell_offset(state.window.left + window_column,
                                                                                   state.window.top + window_row));
  for (char character : characters) {
    *cell++ = static_cast<std::uint8_t>(character);
    *cell++ = state.attribute;
  }
}

void write_run(ScreenState& state, std::string_view run) {
  const int width = window_width(state.window);
  if (static_cast<std::size_t>(state.cursor_column - 1) + run.size() < static_cast<std::size_t>(width)) {
    // The common case: the run ends inside the cursor's row.
    place_characters(state, state.cursor_column - 1, state.cursor_row - 1, run);
    state.cursor_column += static_cast<int>(run.size());
    return;
  }
  const int height = window_height(state.window);
  const std::size_t start = static_cast<std::size_t>(state.cursor_row - 1) * width + (state.cursor_column - 1);
  const std::size_t end = start + run.size();
  const int end_row = static_cast<int>(end / width);  // 0-based; the cursor's row after the run
  const int scroll = std::max(0, end_row - (height - 1));
  if (scroll > 0) {
    scroll_window_up(state, scroll);
  }
  const std::size_t first_kept = static_cast<std::size_t>(scroll) * width;  // in the same linear count
  std::size_t at = std::max(start, first_kept);
  run.remove_prefix(at - start);
  while (!run.empty()) {
    const int column = static_cast<int>(at % width);
    const int row = static_cast<int>(at / width) - scroll;
    const std::size_t count = std::min(run.size(), static_cast<std::size_t>(width - column));
    place_characters(state, column, row, run.substr(0, count));
    run.remove_prefix(count);
    at += count;
  }
  state.cursor_row = end_row - scroll + 1;
  state.cursor_column = static_cast<int>(end % width) + 1;
}

void write_control(ScreenState& state, std::uint8_t character) {
  switch (character) {
    case bell:
      state.backend->sound_bell();
      return;
    case backspace:
      if (state.cursor_column > 1) {
        --state.cursor_column;
      }
      return;
    case line_feed:
      next_row(state);
      return;
    case carriage_return:
      state.cursor_column = 1;
      return;
  }
}

// The number of characters before the first control character.
std::size_t plain_length(std::string_view text) {
  auto control = std::find_if(text.begin(), text.end(),
                              [](char character) { return is_control(static_cast<std::uint8_t>(character)); });
  return static_cast<std::size_t>(control - text.begin());
}

// `plain` is the plain length of `text`.
void write_text(ScreenState& state, std::string_view text, std::size_t plain) {
  for (;;) {
    if (plain > 0) {
      write_run(state, text.substr(0, plain));
    }
    if (plain == text.size()) {
      return;
    }
    write_control(state, static_cast<std::uint8_t>(text[plain]));
    text.remove_prefix(plain + 1);
    plain = plain_length(text);
  }
}

// Plain text written one piece after another is held back and placed as one
// run, so that it scrolls the window once rather than once a row; the held
// text is placed before anything else looks at or changes the console.
bool hold_text(ScreenState& state, std::string_view text) {
  if (state.held_length + text.size() > state.held_text.size()) {
    return false;
  }
  std::memcpy(state.held_text.data() + state.held_length, text.data(), text.size());
  state.held_length += text.size();
  return true;
}

void place_held_text(ScreenState& state) {
  if (state.held_length == 0) {
    return;
  }
  write_run(state, {state.held_text.data(), state.held_length});
  state.held_length = 0;
}

// The platform, with the held text placed: every console operation but a
// plain write starts here.
ScreenState& console_state() {
  ScreenState& state = screen_state();
  place_held_text(state);
  return state;
}

// The first key the keyboard holds, with print-screen requests handled on
// the way: they never reach the program.
std::optional<DosKey> poll_program_key(ScreenState& state) {
  while (std::optional<DosKey> key = state.backend->poll_key()) {
    if (key->kind != DosKey::Kind::print_screen) {
      return key;
    }
    state.backend->request_print_screen(state.screen);
  }
  return std::nullopt;
}

DosKey wait_program_key(ScreenState& state) {
  for (;;) {
    DosKey key = state.backend->wait_key();
    if (key.kind != DosKey::Kind::print_screen) {
      return key;
    }
    state.backend->request_print_screen(state.screen);
  }
}

void present(ScreenState& state) { state.backend->present(up_to_date_screen(state)); }

void erase_last_character(std::string& line) {
  line.pop_back();
  console_write("\b \b");
}

}  // namespace

void set_window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > screen_columns || bottom > screen_rows || right < left || bottom < top) {
    return;
  }
  ScreenState& state = console_state();
  state.window = {left, top, right, bottom};
  state.cursor_column = 1;
  state.cursor_row = 1;
}

TextWindow current_window() { return screen_state().window; }

void clear_window() {
  ScreenState& state = console_state();
  const TextWindow& window = state.window;
  if (window_width(window) == screen_columns) {
    // Rows as wide as the screen lie one after another: one run blanks them.
    blank_run(state, cell_offset(1, window.top), static_cast<std::size_t>(window_height(window)) * screen_columns);
  } else {
    for (int row = window.top; row <= window.bottom; ++row) {
      blank_cells(state, row, window.left, window.right);
    }
  }
  state.cursor_column = 1;
  state.cursor_row = 1;
  note_work(state);
}

void clear_to_end_of_line() {
  ScreenState& state = console_state();
  blank_cells(state, state.window.top + state.cursor_row - 1, state.window.left + state.cursor_column - 1,
              state.window.right);
}

void move_cursor(int column, int row) {
  ScreenState& state = console_state();
  if (column < 1 || row < 1 || column > window_width(state.window) || row > window_height(state.window)) {
    return;
  }
  state.cursor_column = column;
  state.cursor_row = row;
}

int cursor_column() { return console_state().cursor_column; }
int cursor_row() { return console_state().cursor_row; }

void insert_line() {
  ScreenState& state = console_state();
  int cursor_screen_row = state.window.top + state.cursor_row - 1;
  for (int row = state.window.bottom; row > cursor_screen_row; --row) {
    copy_row(state, row - 1, row);
  }
  blank_cells(state, cursor_screen_row, state.window.left, state.window.right);
}

void set_text_colour(int colour) {
  ScreenState& state = console_state();
  auto blink = static_cast<std::uint8_t>((colour & 0x10) << 3);
  state.attribute = static_cast<std::uint8_t>((state.attribute & 0x70) | (colour & 0x0F) | blink);
}

void set_text_background(int colour) {
  ScreenState& state = console_state();
  state.attribute = static_cast<std::uint8_t>((state.attribute & 0x8F) | ((colour & 0x07) << 4));
}

std::uint8_t text_attribute() { return screen_state().attribute; }
void set_text_attribute(std::uint8_t attribute) { console_state().attribute = attribute; }

void console_print(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  console_write(host::format_arguments(format, arguments));
  va_end(arguments);
}

void console_write(std::string_view text) {
  ScreenState& state = screen_state();
  std::size_t plain = plain_length(text);
  if (plain != text.size() || !hold_text(state, text)) {
    place_held_text(state);
    write_text(state, text, plain);
  }
  note_work(state);
}

int read_key() {
  ScreenState& state = console_state();
  if (state.pending_scan_code >= 0) {
    int scan = state.pending_scan_code;
    state.pending_scan_code = -1;
    return scan;
  }
  present(state);
  DosKey key = state.lookahead ? *state.lookahead : wait_program_key(state);
  state.lookahead.reset();
  state.redraw_due = std::chrono::steady_clock::now() + redraw_interval;
  if (key.kind == DosKey::Kind::extended) {
    state.pending_scan_code = key.scan;
    detail::paid_polls = 0;
    return 0;
  }
  return key.character;
}

// A poll that no rest has paid for: it asks the backend. While a key waits
// to be read, no poll is paid for.
bool detail::poll_keyboard() {
  ScreenState& state = screen_state();
  if (state.pending_scan_code >= 0 || state.lookahead) {
    return true;
  }
  place_held_text(state);
  present(state);
  state.lookahead = poll_program_key(state);
  if (!state.lookahead) {
    detail::paid_polls = state.backend->take_paid_polls();
  }
  return state.lookahead.has_value();
}

std::optional<std::string> read_console_line() {
  std::string line;
  try {
    for (;;) {
      int key = read_key();
      if (key == 0) {
        read_key();  // a key without a character has no place in a line
      } else if (key == carriage_return) {
        console_write("\r\n");
        if (!line.empty() && line.front() == static_cast<char>(end_of_file_key)) {
          return std::nullopt;
        }
        return line;
      } else if (key == backspace) {
        if (!line.empty()) {
          erase_last_character(line);
        }
      } else {
        line.push_back(static_cast<char>(key));
        console_write(key == end_of_file_key ? std::string_view("^Z") : line.substr(line.size() - 1));
      }
    }
  } catch (const InputEnded&) {
    if (line.empty()) {
      return std::nullopt;
    }
    return line;
  }
}

std::span<std::uint8_t, video_memory_bytes> video_memory() { return console_state().screen.cells; }

int video_mode() { return 3; }

std::uint16_t cursor_shape() { return screen_state().cursor_shape; }

void set_cursor_shape(std::uint16_t shape) {
  ScreenState& state = console_state();
  state.cursor_shape = shape;
  state.screen.cursor_visible = (shape & 0x2000) == 0;
  state.backend->show_cursor_shape(shape);
}

void set_mode_control(int value) { console_state().screen.blinking = value != 9; }

void sound_bell() { console_state().backend->sound_bell(); }

void present_if_due(ScreenState& state) {
  state.work_calls_since_clock = 0;
  auto now = std::chrono::steady_clock::now();
  if (now < state.redraw_due) {
    return;
  }
  state.redraw_due = now + redraw_interval;
  state.backend->present_during_work(up_to_date_screen(state));
}

ScreenImage& up_to_date_screen(ScreenState& state) {
  place_held_text(state);
  state.screen.cursor_column = state.window.left + state.cursor_column - 1;
  state.screen.cursor_row = state.window.top + state.cursor_row - 1;
  return state.screen;
}

}  // namespace dos
