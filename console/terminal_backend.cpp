// The real terminal, drawn with ncursesw: code page 437 glyphs, DOS colours,
// only changed cells sent, raw keys decoded from the terminal's bytes.
#include <curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/code_page_437.h"
#include "console/host_files.h"
#include "console/key_reader.h"
#include "console/stream_backends.h"

namespace dos {
namespace {

// DOS colours 0 to 7 are black, blue, green, cyan, red, magenta, brown, grey;
// curses numbers them black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<short, 8> curses_colour_of_dos = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a signal handler needs to give the terminal back: plain bytes only.
struct TerminalRescue {
  termios saved_modes{};
  bool saved = false;
  char leave_sequence[128] = {};
};
TerminalRescue rescue;
volatile std::sig_atomic_t resized = 0;

void restore_terminal_from_signal(int signal_number) {
  if (rescue.saved) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &rescue.saved_modes);
    ssize_t ignored = ::write(STDOUT_FILENO, rescue.leave_sequence, std::strlen(rescue.leave_sequence));
    (void)ignored;
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void note_resize(int) { resized = 1; }

void install_signal_handlers() {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    std::signal(signal_number, restore_terminal_from_signal);
  }
  struct sigaction action {};
  action.sa_handler = note_resize;  // no SA_RESTART: a waiting poll wakes up
  sigaction(SIGWINCH, &action, nullptr);
}

void remember_leave_sequence() {
  std::string sequence = "\033[0m\033[?25h";
  if (const char* leave = tigetstr("rmcup"); leave != nullptr && leave != reinterpret_cast<char*>(-1)) {
    sequence = leave + sequence;
  }
  std::strncpy(rescue.leave_sequence, sequence.c_str(), sizeof rescue.leave_sequence - 1);
}

class TerminalBackend final : public ConsoleBackend {
 public:
  explicit TerminalBackend(const PlatformSettings& settings)
      : keyboard_(STDIN_FILENO, LineFeed::as_control_j, settings.poll_cost_us, [this] { handle_resize(); }) {
    rescue.saved = ::tcgetattr(STDIN_FILENO, &rescue.saved_modes) == 0;
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    start_color();
    remember_leave_sequence();
    install_signal_handlers();
    many_colours_ = COLORS >= 16 && COLOR_PAIRS >= 257;
  }

  // The screen is drawn when the keyboard is next looked at, every few
  // milliseconds of polls, rather than on each of thousands of polls.
  void present(const ScreenImage& screen) override { latest_screen_ = &screen; }

  std::optional<DosKey> poll_key() override { return keyboard_.poll([this] { draw_latest_screen(); }); }

  DosKey wait_key() override {
    draw_latest_screen();
    return keyboard_.wait();
  }

  void sound_bell() override { beep(); }
  void request_print_screen(const ScreenImage& screen) override { send_print_screen_request(screen); }

  [[noreturn]] void end_program(const ScreenImage& screen, int exit_code, std::string_view notice) override {
    draw(screen);
    endwin();
    if (rescue.saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &rescue.saved_modes);
    // The last screen stays in the terminal, as it did on the PC, with the
    // shell's prompt below it: drawn again from the top of the terminal's
    // normal screen, whether or not curses used the alternate one.
    write_all(STDOUT_FILENO, "\033[H\033[J" + screen_as_text(screen));
    if (!notice.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(notice.size()), notice.data());
    std::_Exit(exit_code);
  }

 private:
  bool fits_terminal() const { return COLS >= screen_columns && LINES >= screen_rows; }

  void draw_latest_screen() {
    if (latest_screen_ != nullptr) draw(*latest_screen_);
  }

  void draw(const ScreenImage& screen) {
    if (resized) handle_resize();
    if (!fits_terminal()) return;
    bool changed = force_redraw_ || screen.cells != shown_.cells;
    for (int row = 1; changed && row <= screen_rows; ++row) draw_changed_cells(screen, row);
    bool cursor_moved = screen.cursor_column != shown_.cursor_column || screen.cursor_row != shown_.cursor_row ||
                        screen.cursor_visible != shown_.cursor_visible || screen.blinking != shown_.blinking;
    if (!changed && !cursor_moved) return;
    curs_set(screen.cursor_visible ? 1 : 0);
    move(screen.cursor_row - 1, screen.cursor_column - 1);
    refresh();
    shown_ = screen;
    force_redraw_ = false;
  }

  void handle_resize() {
    resized = 0;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) resizeterm(size.ws_row, size.ws_col);
    clear();
    force_redraw_ = true;
    if (!fits_terminal()) {
      mvprintw(0, 0, "%.*s", COLS, size_notice().c_str());
      refresh();
    } else {
      draw(latest_screen_ != nullptr ? *latest_screen_ : ScreenImage(shown_));
    }
  }

  static std::string size_notice() {
    return "Please make the terminal at least 80 x 25 (now " + std::to_string(COLS) + " x " + std::to_string(LINES) +
           ").";
  }

  void draw_changed_cells(const ScreenImage& screen, int row) {
    for (int column = 1; column <= screen_columns; ++column) {
      std::size_t offset = cell_offset(column, row);
      bool same = screen.cells[offset] == shown_.cells[offset] && screen.cells[offset + 1] == shown_.cells[offset + 1];
      if (same && !force_redraw_ && screen.blinking == shown_.blinking) continue;
      draw_cell(row, column, screen.cells[offset], screen.cells[offset + 1], screen.blinking);
    }
  }

  void draw_cell(int row, int column, std::uint8_t character, std::uint8_t cell_attribute, bool blinking) {
    int foreground = cell_attribute & 0x0F;
    int background = (cell_attribute >> 4) & (blinking ? 0x07 : 0x0F);
    attr_t attributes = A_NORMAL;
    if (blinking && (cell_attribute & 0x80)) attributes |= A_BLINK;
    if (!many_colours_ && foreground >= 8) attributes |= A_BOLD;
    wchar_t glyph[2] = {static_cast<wchar_t>(unicode_of_code_page_437(character)), 0};
    cchar_t cell;
    setcchar(&cell, glyph, attributes, colour_pair(foreground, background), nullptr);
    mvadd_wch(row - 1, column - 1, &cell);
  }

  // Pairs are made as they are first needed.
  short colour_pair(int foreground, int background) {
    short front = curses_colour_of_dos[foreground & 7];
    short back = curses_colour_of_dos[background & 7];
    int pair;
    if (many_colours_) {
      front = static_cast<short>(front + (foreground & 8));
      back = static_cast<short>(back + (background & 8));
      pair = 1 + foreground * 16 + background;
    } else {
      pair = 1 + (foreground & 7) * 8 + (background & 7);
    }
    if (!pair_made_[static_cast<std::size_t>(pair)]) {
      init_pair(static_cast<short>(pair), front, back);
      pair_made_[static_cast<std::size_t>(pair)] = true;
    }
    return static_cast<short>(pair);
  }

  PacedKeyboard keyboard_;
  ScreenImage shown_;
  bool force_redraw_ = true;
  bool many_colours_ = false;
  const ScreenImage* latest_screen_ = nullptr;
  std::array<bool, 257> pair_made_{};
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_terminal_backend(const PlatformSettings& settings) {
  return std::make_unique<TerminalBackend>(settings);
}

}  // namespace dos
