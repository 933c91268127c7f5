#include "console/screen/terminal_backend.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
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

// What a signal handler needs to give the terminal back and take it again:
// plain bytes only.
struct TerminalRescue {
  termios saved_modes{};
  termios program_modes{};
  bool saved = false;
  int output_descriptor = STDOUT_FILENO;
  char enter_sequence[128] = {};
  char leave_sequence[128] = {};
};
TerminalRescue rescue;
// Set by a resize, and by going on after a stop: the next update clears
// the terminal and draws the whole screen.
volatile std::sig_atomic_t terminal_changed = 0;

void write_from_signal(const char* text) {
  ssize_t ignored = ::write(rescue.output_descriptor, text, std::strlen(text));
  (void)ignored;
}

void give_terminal_back() {
  if (rescue.saved) {
    write_from_signal(rescue.leave_sequence);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.saved_modes);
  }
}

void take_terminal() {
  if (rescue.saved) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rescue.program_modes);
    write_from_signal(rescue.enter_sequence);
  }
}

void restore_terminal_from_signal(int signal_number) {
  give_terminal_back();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A stop sent from outside (in raw mode the keyboard sends no signals):
// the shell gets the terminal back while the program is stopped.
void stop_with_terminal_given_back(int) {
  const int saved_errno = errno;
  give_terminal_back();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  // Going on.
  std::signal(SIGTSTP, stop_with_terminal_given_back);
  take_terminal();
  terminal_changed = 1;
  errno = saved_errno;
}

void note_resize(int) { terminal_changed = 1; }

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
  // A stop that the shell ignores for the program stays ignored.
  struct sigaction stop {};
  if (sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler == SIG_DFL) {
    std::signal(SIGTSTP, stop_with_terminal_given_back);
  }
  struct sigaction action {};
  action.sa_handler = note_resize;  // no SA_RESTART: a waiting poll wakes up
  sigaction(SIGWINCH, &action, nullptr);
}

void copy_sequence(char (&buffer)[128], const std::string& sequence) {
  std::strncpy(buffer, sequence.c_str(), sizeof buffer - 1);
}

// Keys as they are typed: no line editing, no echo, no signals, CR as it
// comes, no flow control.
termios raw_modes(termios modes) {
  modes.c_iflag &= ~(IXON | BRKINT | PARMRK | ICRNL);
  modes.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_lflag |= NOFLSH;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

std::string terminal_type() {
  std::string type = host::environment_variable("TERM").value_or("");
  if (type.empty()) {
    throw TerminalUnusable{
        "TERM is not set, so the terminal's type is unknown: set it, for example TERM=xterm-256color"};
  }
  return type;
}

// The description of the terminal named by TERM, when that terminal can
// show the screen.
void load_description_of_terminal() {
  const std::string type = terminal_type();
  if (!load_terminal_description(type)) {
    throw TerminalUnusable{"the terminal type TERM=" + type +
                           " is not known on this machine: set TERM to the terminal's type, for example "
                           "TERM=xterm-256color"};
  }
  if (capability_text("cup").empty()) {
    throw TerminalUnusable{"the terminal TERM=" + type +
                           " cannot move the cursor: run the program in a full-screen terminal of at least 80 x 25 "
                           "(such as xterm), or send its keys through a pipe"};
  }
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

class TerminalBackend final : public ConsoleBackend {
 public:
  explicit TerminalBackend(int poll_cost_us)
      : keyboard_(
            STDIN_FILENO, LineFeed::as_control_j, poll_cost_us, [this] { handle_resize(); },
            [this] { draw_latest_screen(); }) {
    output_descriptor_ = open_terminal_output();
    load_description_of_terminal();
    read_terminal_size();
    sequences_ = look_sequences();
    colours_ = colours_of_terminal();
    last_cell_scrolls_ = capability_flag("am") && !capability_flag("xenl");
    rescue.output_descriptor = output_descriptor_;
    rescue.saved = ::tcgetattr(STDIN_FILENO, &rescue.saved_modes) == 0;
    rescue.program_modes = raw_modes(rescue.saved_modes);
    // The terminal's full screen (its alternate one where it has it),
    // cleared; at the end, the cursor and the attributes as they were.
    copy_sequence(rescue.enter_sequence, capability_text("smcup") + clear_sequence());
    copy_sequence(rescue.leave_sequence, sequences_.reset + capability_text("cnorm") + capability_text("rmcup"));
    install_signal_handlers();
    take_terminal();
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
    std::string sequence = capability_with_parameter("Ss", cursor_style_of_shape(shape));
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

  // The terminal's bell, or its flash where it has no bell.
  void sound_bell() override {
    std::string bell = capability_text("bel");
    host::write_all(output_descriptor_, bell.empty() ? capability_text("flash") : bell);
  }

  void request_print_screen(const ScreenImage& screen) override { send_print_screen_request(screen); }

  // The last screen stays in the terminal, as it did on the PC, with the
  // shell's prompt below it: drawn again from the top of the terminal's
  // normal screen, whether or not the alternate one was used.
  void end_program(const ScreenImage& screen, int, std::string_view) override {
    draw(screen);
    give_terminal_back();
    host::write_all(output_descriptor_, "\033[H\033[J" + screen_as_terminal_text(screen, colours_));
    if (output_descriptor_ != STDOUT_FILENO) {
      host::write_all(STDOUT_FILENO, screen_as_text(screen));
    }
  }

 private:
  bool fits_terminal() const { return terminal_columns_ >= screen_columns && terminal_rows_ >= screen_rows; }

  void read_terminal_size() {
    winsize size{};
    if (::ioctl(output_descriptor_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      terminal_columns_ = size.ws_col;
      terminal_rows_ = size.ws_row;
    } else {
      terminal_columns_ = std::max(capability_number("cols"), 0);
      terminal_rows_ = std::max(capability_number("lines"), 0);
    }
  }

  void draw_latest_screen() {
    if (latest_screen_ != nullptr) {
      draw(*latest_screen_);
    }
  }

  void draw(const ScreenImage& screen) {
    if (terminal_changed) {
      handle_resize();
    }
    if (!fits_terminal()) {
      return;
    }
    // The update goes to the terminal in one write, made from the cells
    // that changed.
    const bool all = force_redraw_ || screen.blinking != shown_.blinking;
    update_.clear();
    for (int row = 1; row <= screen_rows; ++row) {
      append_row_if_changed(screen, row, all);
    }
    const bool cursor_moved = screen.cursor_column != shown_.cursor_column || screen.cursor_row != shown_.cursor_row ||
                              screen.cursor_visible != shown_.cursor_visible;
    if (update_.empty() && !cursor_moved) {
      return;
    }
    update_ += sequences_.reset;
    update_ += cursor_move(screen.cursor_row, screen.cursor_column);
    if (all || screen.cursor_visible != shown_.cursor_visible) {
      update_ += capability_text(screen.cursor_visible ? "cnorm" : "civis");
    }
    host::write_all(output_descriptor_, update_);
    shown_.cursor_column = screen.cursor_column;
    shown_.cursor_row = screen.cursor_row;
    shown_.cursor_visible = screen.cursor_visible;
    shown_.blinking = screen.blinking;
    force_redraw_ = false;
  }

  void handle_resize() {
    terminal_changed = 0;
    read_terminal_size();
    host::write_all(output_descriptor_, clear_sequence());
    force_redraw_ = true;
    if (!fits_terminal()) {
      show_size_notice();
    } else {
      draw(latest_screen_ != nullptr ? *latest_screen_ : ScreenImage(shown_));
    }
  }

  void show_size_notice() {
    const std::string notice = "Please make the terminal at least 80 x 25 (now " + std::to_string(terminal_columns_) +
                               " x " + std::to_string(terminal_rows_) + ").";
    host::write_all(output_descriptor_, cursor_move(1, 1) + notice.substr(0, std::max(terminal_columns_, 0)));
  }

  std::string cursor_move(int row, int column) const { return cursor_address_sequence(sequences_, row, column); }

  // The whole terminal blank, in its plain attributes.
  std::string clear_sequence() const { return sequences_.reset + capability_text("clear"); }

  // The sequence of a cell's look, made once for each attribute while the
  // blinking setting stays.
  const std::string& look_sequence(std::uint8_t attribute, bool blinking) {
    if (blinking != look_sequences_blinking_) {
      look_sequences_ = {};
      look_sequences_blinking_ = blinking;
    }
    std::string& sequence = look_sequences_[attribute];
    if (sequence.empty()) {
      sequence = sequence_of(look_of_attribute(attribute, blinking, colours_), sequences_, colours_);
    }
    return sequence;
  }

  // Each run of changed cells is placed by cursor addressing; a look is
  // sent where it differs from the cell before. The row is then the one
  // shown.
  void append_row_if_changed(const ScreenImage& screen, int row, bool all) {
    const std::size_t row_start = cell_offset(1, row);
    const std::size_t row_bytes = 2 * screen_columns;
    if (!all && std::memcmp(&screen.cells[row_start], &shown_.cells[row_start], row_bytes) == 0) {
      return;
    }
    append_changed_cells(screen, row, all);
    std::memcpy(&shown_.cells[row_start], &screen.cells[row_start], row_bytes);
  }

  void append_changed_cells(const ScreenImage& screen, int row, bool all) {
    bool placed = false;
    std::optional<CellLook> current;
    CellLook look;
    int attribute_of_look = -1;
    for (int column = 1; column <= screen_columns; ++column) {
      std::size_t offset = cell_offset(column, row);
      bool same = screen.cells[offset] == shown_.cells[offset] && screen.cells[offset + 1] == shown_.cells[offset + 1];
      bool scrolls = last_cell_scrolls_ && row == screen_rows && column == screen_columns;
      if ((same && !all) || scrolls) {
        placed = false;
        continue;
      }
      if (!placed) {
        update_ += cursor_move(row, column);
        placed = true;
      }
      const std::uint8_t attribute = screen.cells[offset + 1];
      if (attribute != attribute_of_look) {
        look = look_of_attribute(attribute, screen.blinking, colours_);
        attribute_of_look = attribute;
        if (look != current) {
          update_ += look_sequence(attribute, screen.blinking);
          current = look;
        }
      }
      append_utf8_of_code_page_437(update_, look.hidden ? ' ' : screen.cells[offset]);
    }
  }

  PacedKeyboard keyboard_;
  int output_descriptor_ = STDOUT_FILENO;
  int terminal_columns_ = 0;
  int terminal_rows_ = 0;
  ScreenImage shown_;
  bool force_redraw_ = true;
  TerminalColours colours_ = TerminalColours::none;
  const ScreenImage* latest_screen_ = nullptr;
  LookSequences sequences_;
  std::string update_;
  std::array<std::string, 256> look_sequences_;
  bool look_sequences_blinking_ = true;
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
