#include "console/screen/terminal_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "charset/code_page_437.h"
#include "console/screen/key_reader.h"
#include "console/screen/print_screen_request.h"
#include "console/screen/terminal_attributes.h"
#include "host/descriptor_io.h"
#include "host/environment.h"

namespace dos {
namespace {

// What a signal handler needs to give the terminal back: plain bytes only.
struct TerminalRescue {
  termios saved_modes{};
  bool saved = false;
  int output_descriptor = STDOUT_FILENO;
  char leave_sequence[128] = {};
};
TerminalRescue rescue;
volatile std::sig_atomic_t resized = 0;

void restore_terminal_from_signal(int signal_number) {
  if (rescue.saved) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &rescue.saved_modes);
    ssize_t ignored = ::write(rescue.output_descriptor, rescue.leave_sequence, std::strlen(rescue.leave_sequence));
    (void)ignored;
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void note_resize(int) { resized = 1; }

// The terminal's sequence for a cursor style, or nothing when its terminfo
// entry has none.
std::string cursor_style_sequence(int style) {
  const char* set_style = tigetstr("Ss");
  if (set_style == nullptr || set_style == reinterpret_cast<char*>(-1)) {
    return {};
  }
  const char* sequence = tiparm(set_style, style);
  return sequence == nullptr ? std::string{} : std::string(sequence);
}

// A DOS cursor of half the cell or more (insert mode's 0x0407) shows as a
// block, a thinner one (0x0607) as an underline; both blink, as on the PC.
int cursor_style_of_shape(std::uint16_t shape) {
  constexpr int blinking_block = 1;
  constexpr int blinking_underline = 3;
  int start_line = (shape >> 8) & 0x1F;
  int end_line = shape & 0x1F;
  return start_line * 2 <= end_line + 1 ? blinking_block : blinking_underline;
}

// The terminal's own cursor style again, as before the program.
std::string default_cursor_style_sequence() { return capability_text("Se"); }

void install_signal_handlers() {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    std::signal(signal_number, restore_terminal_from_signal);
  }
  struct sigaction action {};
  action.sa_handler = note_resize;  // no SA_RESTART: a waiting poll wakes up
  sigaction(SIGWINCH, &action, nullptr);
}

void remember_leave_sequence() {
  const std::string sequence = capability_text("rmcup") + "\033[0m\033[?25h";
  std::strncpy(rescue.leave_sequence, sequence.c_str(), sizeof rescue.leave_sequence - 1);
}

// How code page 437 glyphs are drawn: as their Unicode characters, or, where
// no UTF-8 locale exists at all, with the terminal's line drawing and ASCII.
enum class GlyphSet { unicode, line_drawing_and_ascii };

bool locale_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// curses writes wide characters only in a UTF-8 locale. The environment's
// character type is taken when it is one (the other categories stay C, so
// numbers read and print as on the PC); otherwise C.UTF-8, which every
// current Debian has, serves for the terminal's output alone.
GlyphSet choose_locale() {
  std::setlocale(LC_CTYPE, "");
  if (locale_is_utf8()) {
    return GlyphSet::unicode;
  }
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && locale_is_utf8()) {
      return GlyphSet::unicode;
    }
  }
  std::setlocale(LC_CTYPE, "");
  return GlyphSet::line_drawing_and_ascii;
}

std::string terminal_type() {
  std::string type = host::environment_variable("TERM").value_or("");
  if (type.empty()) {
    throw TerminalUnusable{
        "TERM is not set, so the terminal's type is unknown: set it, for example TERM=xterm-256color"};
  }
  return type;
}

// curses on the terminal named by TERM, when that terminal can show the screen.
SCREEN* start_curses(FILE* output) {
  const std::string type = terminal_type();
  SCREEN* screen = newterm(type.c_str(), output, stdin);
  if (screen == nullptr) {
    throw TerminalUnusable{"the terminal type TERM=" + type +
                           " is not known on this machine: set TERM to the terminal's type, for example "
                           "TERM=xterm-256color"};
  }
  const char* addressing = tigetstr("cup");
  if (addressing == nullptr || addressing == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    throw TerminalUnusable{"the terminal TERM=" + std::string(type) +
                           " cannot move the cursor: run the program in a full-screen terminal of at least 80 x 25 "
                           "(such as xterm), or send its keys through a pipe"};
  }
  return screen;
}

// Where the screen goes: standard output, or the terminal itself when
// standard output is redirected (the last screen then goes there as well).
int open_terminal_output() {
  if (::isatty(STDOUT_FILENO)) {
    return STDOUT_FILENO;
  }
  int descriptor = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (descriptor < 0) {
    throw TerminalUnusable{"standard output is not a terminal and the terminal cannot be opened: " +
                           std::string(std::strerror(errno))};
  }
  return descriptor;
}

// The terminal's own line drawing for the box and block characters; the
// rest as plain ASCII.
chtype line_drawing_glyph(std::uint8_t code) {
  switch (code) {
    case 0xB3:
    case 0xBA:
      return ACS_VLINE;
    case 0xC4:
    case 0xCD:
      return ACS_HLINE;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return ACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return ACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return ACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return ACS_LRCORNER;
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return ACS_LTEE;
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return ACS_RTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return ACS_TTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return ACS_BTEE;
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return ACS_PLUS;
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return ACS_BLOCK;
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return ACS_CKBOARD;
    case 0x18:
      return ACS_UARROW;
    case 0x19:
      return ACS_DARROW;
    case 0x1A:
      return ACS_RARROW;
    case 0x1B:
      return ACS_LARROW;
    case 0x04:
      return ACS_DIAMOND;
    case 0xF8:
      return ACS_DEGREE;
    case 0xF1:
      return ACS_PLMINUS;
    case 0xF2:
      return ACS_GEQUAL;
    case 0xF3:
      return ACS_LEQUAL;
    case 0xE3:
      return ACS_PI;
    case 0x07:
    case 0xF9:
    case 0xFA:
    case 0xFE:
      return ACS_BULLET;
    default:
      return static_cast<chtype>(static_cast<unsigned char>(ascii_stand_in_of_code_page_437(code)));
  }
}

class TerminalBackend final : public ConsoleBackend {
 public:
  explicit TerminalBackend(int poll_cost_us)
      : keyboard_(
            STDIN_FILENO, LineFeed::as_control_j, poll_cost_us, [this] { handle_resize(); },
            [this] { draw_latest_screen(); }) {
    glyph_set_ = choose_locale();
    output_descriptor_ = open_terminal_output();
    FILE* output = output_descriptor_ == STDOUT_FILENO ? stdout : ::fdopen(output_descriptor_, "w");
    if (output == nullptr) {
      throw TerminalUnusable{"the terminal cannot be written: " + std::string(std::strerror(errno))};
    }
    rescue.saved = ::tcgetattr(STDIN_FILENO, &rescue.saved_modes) == 0;
    rescue.output_descriptor = output_descriptor_;
    start_curses(output);
    // The first refresh takes the terminal's full screen and clears it. It
    // comes after curses was left once: until it has been left and resumed,
    // curses writes out each cursor move on its own (the size notice and the
    // clearing after a resize are still its own).
    endwin();
    refresh();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);  // every update is drawn whole, whether or not keys are waiting
    start_color();
    remember_leave_sequence();
    install_signal_handlers();
    colours_ = colours_of_terminal();
    sequences_ = look_sequences();
    enter_line_drawing_ = capability_text("smacs");
    exit_line_drawing_ = capability_text("rmacs");
    last_cell_scrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    if (!fits_terminal()) {
      show_size_notice();
    }
  }

  // A counted wait presents the screen on each of thousands of polls: it
  // is drawn when the keyboard rests, which shows a key's answer at once.
  void present(const ScreenImage& screen) override { latest_screen_ = &screen; }

  void present_during_work(const ScreenImage& screen) override {
    latest_screen_ = &screen;
    draw(screen);
  }

  // Keys typed while the terminal is too small to show the screen are
  // dropped: the user cannot see what they would do.
  std::optional<DosKey> poll_key() override {
    std::optional<DosKey> key = keyboard_.poll();
    return fits_terminal() ? key : std::nullopt;
  }

  long long take_paid_polls() override { return keyboard_.take_paid_polls(); }

  DosKey wait_key() override {
    if (latest_screen_ != nullptr) {
      draw(*latest_screen_);
    }
    for (;;) {
      DosKey key = keyboard_.wait();
      if (fits_terminal()) {
        return key;
      }
    }
  }

  // Only visible shapes are sent: hiding the cursor is the screen's part.
  // Once a style was sent, the end of the program sets the terminal's own
  // style again, also after a signal.
  void show_cursor_shape(std::uint16_t shape) override {
    if ((shape & 0x2000) != 0) {
      return;
    }
    std::string sequence = cursor_style_sequence(cursor_style_of_shape(shape));
    if (sequence.empty()) {
      return;
    }
    if (!cursor_style_sent_) {
      std::strncat(rescue.leave_sequence, default_cursor_style_sequence().c_str(),
                   sizeof rescue.leave_sequence - std::strlen(rescue.leave_sequence) - 1);
      cursor_style_sent_ = true;
    }
    host::write_all(output_descriptor_, sequence);
  }

  void sound_bell() override { beep(); }
  void request_print_screen(const ScreenImage& screen) override { send_print_screen_request(screen); }
  void end_program(const ScreenImage& screen, int, std::string_view) override {
    draw(screen);
    endwin();
    if (rescue.saved) {
      ::tcsetattr(STDIN_FILENO, TCSANOW, &rescue.saved_modes);
    }
    // The last screen stays in the terminal, as it did on the PC, with the
    // shell's prompt below it: drawn again from the top of the terminal's
    // normal screen, whether or not curses used the alternate one.
    if (cursor_style_sent_) {
      host::write_all(output_descriptor_, default_cursor_style_sequence());
    }
    host::write_all(output_descriptor_, "\033[H\033[J" + screen_as_terminal_text(screen, colours_));
    if (output_descriptor_ != STDOUT_FILENO) {
      host::write_all(STDOUT_FILENO, screen_as_text(screen));
    }
  }

 private:
  bool fits_terminal() const { return COLS >= screen_columns && LINES >= screen_rows; }

  void draw_latest_screen() {
    if (latest_screen_ != nullptr) {
      draw(*latest_screen_);
    }
  }

  void draw(const ScreenImage& screen) {
    if (resized) {
      handle_resize();
    }
    if (!fits_terminal()) {
      return;
    }
    bool all = force_redraw_ || screen.blinking != shown_.blinking;
    bool changed = all || screen.cells != shown_.cells;
    bool cursor_moved = screen.cursor_column != shown_.cursor_column || screen.cursor_row != shown_.cursor_row ||
                        screen.cursor_visible != shown_.cursor_visible;
    if (!changed && !cursor_moved) {
      return;
    }
    // The update goes to the terminal in one write, made here from the
    // cells that changed: curses only sets the terminal up and leaves it.
    std::string update;
    for (int row = 1; changed && row <= screen_rows; ++row) {
      append_changed_cells(update, screen, row, all);
    }
    update += sequences_.reset;
    update += cursor_address_sequence(sequences_, screen.cursor_row, screen.cursor_column);
    curs_set(screen.cursor_visible ? 1 : 0);
    host::write_all(output_descriptor_, update);
    shown_ = screen;
    force_redraw_ = false;
  }

  void handle_resize() {
    resized = 0;
    winsize size{};
    if (::ioctl(output_descriptor_, TIOCGWINSZ, &size) == 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    clear();
    refresh();
    force_redraw_ = true;
    if (!fits_terminal()) {
      show_size_notice();
    } else {
      draw(latest_screen_ != nullptr ? *latest_screen_ : ScreenImage(shown_));
    }
  }

  void show_size_notice() {
    mvprintw(0, 0, "%.*s", COLS, size_notice().c_str());
    refresh();
  }

  static std::string size_notice() {
    return "Please make the terminal at least 80 x 25 (now " + std::to_string(COLS) + " x " + std::to_string(LINES) +
           ").";
  }

  // Each run of changed cells is placed by cursor addressing; a look is
  // sent where it differs from the cell before.
  void append_changed_cells(std::string& update, const ScreenImage& screen, int row, bool all) {
    const std::size_t row_start = cell_offset(1, row);
    const std::size_t row_bytes = 2 * screen_columns;
    if (!all && std::memcmp(&screen.cells[row_start], &shown_.cells[row_start], row_bytes) == 0) {
      return;
    }
    bool placed = false;
    std::optional<CellLook> current;
    for (int column = 1; column <= screen_columns; ++column) {
      std::size_t offset = cell_offset(column, row);
      bool same = screen.cells[offset] == shown_.cells[offset] && screen.cells[offset + 1] == shown_.cells[offset + 1];
      bool scrolls = last_cell_scrolls_ && row == screen_rows && column == screen_columns;
      if ((same && !all) || scrolls) {
        placed = false;
        continue;
      }
      if (!placed) {
        update += cursor_address_sequence(sequences_, row, column);
        placed = true;
      }
      const CellLook look = look_of_attribute(screen.cells[offset + 1], screen.blinking, colours_);
      if (look != current) {
        update += sequence_of(look, sequences_, colours_);
        current = look;
      }
      append_glyph(update, look.hidden ? ' ' : screen.cells[offset]);
    }
  }

  void append_glyph(std::string& update, std::uint8_t character) const {
    if (glyph_set_ == GlyphSet::unicode) {
      append_utf8(update, unicode_of_code_page_437(character));
      return;
    }
    const chtype glyph = line_drawing_glyph(character);
    const char shown = static_cast<char>(glyph & A_CHARTEXT);
    if ((glyph & A_ALTCHARSET) != 0) {
      update.append(enter_line_drawing_).append(1, shown).append(exit_line_drawing_);
    } else {
      update.push_back(shown);
    }
  }

  PacedKeyboard keyboard_;
  GlyphSet glyph_set_ = GlyphSet::unicode;
  int output_descriptor_ = STDOUT_FILENO;
  ScreenImage shown_;
  bool force_redraw_ = true;
  TerminalColours colours_ = TerminalColours::none;
  const ScreenImage* latest_screen_ = nullptr;
  LookSequences sequences_;
  std::string enter_line_drawing_;
  std::string exit_line_drawing_;
  // A terminal that wraps at once after its last column scrolls when the
  // screen's last cell is written: that cell is then left as it is.
  bool last_cell_scrolls_ = false;
  bool cursor_style_sent_ = false;
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_terminal_backend(int poll_cost_us) {
  return std::make_unique<TerminalBackend>(poll_cost_us);
}

}  // namespace dos
