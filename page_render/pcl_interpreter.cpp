#include "page_render/pcl_interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "charset/code_page_437.h"
#include "page_render/raster_graphics.h"

// The page as a PCL printer lays it out: the paper's logical page starts a
// quarter inch (75 dots) in from the left edge in portrait, 60 dots in
// landscape, and spans the width of the printable text (80 columns at 10
// pitch on Letter); it reaches from the top to the bottom of the paper. The
// top margin is half an inch and the text ends half an inch above the
// bottom. The cursor is the baseline of the text line: the first line lies
// three quarters of a line below the top margin. Vertical positions in dots
// and decipoints count from the top margin, horizontal ones from the logical
// page's left edge. Text past the right edge is dropped (end-of-line wrap is
// off), and a line feed into the bottom margin starts a new page
// (perforation skip is on).

namespace page_render {
namespace {

struct PaperSize {
  int code;  // of the page size command
  int width_dots;
  int height_dots;
  LogicalPage portrait_dots;
  LogicalPage landscape_dots;
};

constexpr std::array<PaperSize, 4> paper_sizes = {{
    {2, 2550, 3300, {75, 2400}, {60, 3180}},   // Letter
    {3, 2550, 4200, {75, 2400}, {60, 4080}},   // Legal
    {26, 2480, 3508, {71, 2338}, {59, 3365}},  // A4
    {1, 2175, 3150, {75, 2025}, {60, 3030}},   // Executive
}};

constexpr int letter_paper = 0;
constexpr int half_inch = units_per_inch / 2;

// Column widths of 10, 16.67 and 12 characters an inch.
constexpr int ten_pitch = 720;
constexpr int compressed_pitch = 432;
constexpr int twelve_pitch = 600;

constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t form_feed = 0x0C;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr int columns_per_tab = 8;

int page_length(const PrintEnvironment& environment) {
  const PaperSize& paper = paper_sizes[environment.paper];
  const int dots = environment.orientation == Orientation::portrait ? paper.height_dots : paper.width_dots;
  return dots * units_per_dot;
}

int page_width(const PrintEnvironment& environment) {
  const PaperSize& paper = paper_sizes[environment.paper];
  const int dots = environment.orientation == Orientation::portrait ? paper.width_dots : paper.height_dots;
  return dots * units_per_dot;
}

int rounded(double value) { return static_cast<int>(std::lround(value)); }

int first_line(const PrintEnvironment& environment) {
  return environment.top_margin + environment.vertical_motion * 3 / 4;
}

// Margins and text length follow the paper and its orientation.
void reset_margins(PrintEnvironment& environment) {
  environment.top_margin = half_inch;
  environment.text_length = page_length(environment) - 2 * half_inch;
}

Page blank_page(const PrintEnvironment& environment) {
  Page page;
  page.width = page_width(environment);
  page.height = page_length(environment);
  page.paper_chosen_by_job = environment.paper_chosen;
  return page;
}

PrintEnvironment default_environment() {
  PrintEnvironment environment;
  environment.paper = letter_paper;
  environment.horizontal_motion = ten_pitch;
  environment.vertical_motion = units_per_inch / 6;
  reset_margins(environment);
  return environment;
}

void reset_printer(PclInterpreter& printer) {
  if (printer.page_marked) {
    eject_page(printer);
  }
  printer.environment = default_environment();
  printer.raster = RasterState{};
  printer.cursor_x = 0;
  printer.cursor_y = first_line(printer.environment);
  printer.page = blank_page(printer.environment);
}

// A new paper or orientation ejects what is printed and starts afresh at the
// top of the new page.
void change_paper(PclInterpreter& printer, int paper, Orientation orientation) {
  if (printer.page_marked) {
    eject_page(printer);
  }
  printer.environment.paper = paper;
  printer.environment.orientation = orientation;
  reset_margins(printer.environment);
  printer.cursor_x = 0;
  printer.cursor_y = first_line(printer.environment);
  printer.page = blank_page(printer.environment);
}

// A paper the job names is printed on as it is, whatever the user's paper.
void choose_paper(PclInterpreter& printer, int paper) {
  printer.environment.paper_chosen = true;
  change_paper(printer, paper, printer.environment.orientation);
}

void select_paper_by_code(PclInterpreter& printer, int code) {
  for (int paper = 0; paper < static_cast<int>(paper_sizes.size()); ++paper) {
    if (paper_sizes[paper].code == code) {
      choose_paper(printer, paper);
    }
  }
}

// A page length in lines selects the paper that is that long.
void select_paper_by_length(PclInterpreter& printer, double lines) {
  const int length = rounded(lines * printer.environment.vertical_motion);
  for (int paper = 0; paper < static_cast<int>(paper_sizes.size()); ++paper) {
    PrintEnvironment candidate = printer.environment;
    candidate.paper = paper;
    if (std::abs(page_length(candidate) - length) < printer.environment.vertical_motion) {
      choose_paper(printer, paper);
      return;
    }
  }
}

void print_character(PclInterpreter& printer, char32_t character) {
  const PrintEnvironment& environment = printer.environment;
  const LogicalPage area = logical_page(environment);
  if (printer.cursor_x + environment.horizontal_motion > area.width) {
    return;
  }
  printer.page.glyphs.push_back(
      {area.offset + printer.cursor_x, printer.cursor_y, character, environment.horizontal_motion});
  printer.page_marked = true;
  printer.cursor_x += environment.horizontal_motion;
}

void select_pitch_mode(PrintEnvironment& environment, int mode) {
  if (mode == 0) {
    environment.horizontal_motion = ten_pitch;
  }
  if (mode == 2) {
    environment.horizontal_motion = compressed_pitch;
  }
  if (mode == 4) {
    environment.horizontal_motion = twelve_pitch;
  }
}

void move_to_x(PclInterpreter& printer, const PclCommand& command, double units) {
  const int target = rounded(command.relative ? printer.cursor_x + units : units);
  printer.cursor_x = std::clamp(target, 0, logical_page(printer.environment).width);
}

// Absolute positions count from the top margin.
void move_to_y(PclInterpreter& printer, const PclCommand& command, double units_below_top_margin, int first_position) {
  const int target =
      rounded(command.relative ? printer.cursor_y + units_below_top_margin : first_position + units_below_top_margin);
  printer.cursor_y = std::clamp(target, 0, page_length(printer.environment));
}

void carriage_return_only(PclInterpreter& printer) { printer.cursor_x = 0; }

void advance_lines(PclInterpreter& printer, int units) {
  const PrintEnvironment& environment = printer.environment;
  printer.cursor_y += units;
  const int bottom =
      environment.perforation_skip ? environment.top_margin + environment.text_length : page_length(environment);
  if (printer.cursor_y > bottom) {
    eject_page(printer);
    printer.cursor_y = first_line(environment);
  }
}

void form_feed_only(PclInterpreter& printer) {
  eject_page(printer);
  printer.cursor_y = first_line(printer.environment);
}

void handle_control(PclInterpreter& printer, std::uint8_t code) {
  const LineTermination termination = printer.environment.line_termination;
  switch (code) {
    case carriage_return:
      carriage_return_only(printer);
      if (termination.carriage_return_feeds) {
        advance_lines(printer, printer.environment.vertical_motion);
      }
      break;
    case line_feed:
      if (termination.feeds_return) {
        carriage_return_only(printer);
      }
      advance_lines(printer, printer.environment.vertical_motion);
      break;
    case form_feed:
      if (termination.feeds_return) {
        carriage_return_only(printer);
      }
      form_feed_only(printer);
      break;
    case backspace:
      printer.cursor_x = std::max(0, printer.cursor_x - printer.environment.horizontal_motion);
      break;
    case tab: {
      // With no column width (an HMI of 0) there are no tab stops to move to.
      const int stop = printer.environment.horizontal_motion * columns_per_tab;
      if (stop > 0) {
        move_to_x(printer, PclCommand{}, (printer.cursor_x / stop + 1) * stop);
      }
      break;
    }
    default:
      break;  // the other control codes print nothing
  }
}

void set_line_termination(PrintEnvironment& environment, int mode) {
  if (mode < 0 || mode > 3) {
    return;
  }
  environment.line_termination = {.carriage_return_feeds = (mode & 1) != 0, .feeds_return = (mode & 2) != 0};
}

bool handle_page_command(PclInterpreter& printer, const PclCommand& command) {
  PrintEnvironment& environment = printer.environment;
  const double value = command.value;
  switch (command.letter) {
    case 'A':
      select_paper_by_code(printer, rounded(value));
      return true;
    case 'O':
      change_paper(printer, environment.paper, rounded(value) % 2 ? Orientation::landscape : Orientation::portrait);
      return true;
    case 'P':
      select_paper_by_length(printer, value);
      return true;
    case 'E':
      environment.top_margin = std::clamp(rounded(value * environment.vertical_motion), 0, page_length(environment));
      environment.text_length = std::max(0, page_length(environment) - environment.top_margin - half_inch);
      return true;
    case 'F':
      environment.text_length = std::max(0, rounded(value * environment.vertical_motion));
      return true;
    case 'D':
      if (value > 0) {
        environment.vertical_motion = std::max(1, rounded(units_per_inch / value));
      }
      return true;
    case 'C':
      environment.vertical_motion = std::max(0, rounded(value * units_per_inch / 48));
      return true;
    case 'L':
      environment.perforation_skip = rounded(value) != 0;
      return true;
    default:
      return false;
  }
}

bool handle_text_command(PclInterpreter& printer, const PclCommand& command) {
  switch (command.letter) {
    case 'S':
      select_pitch_mode(printer.environment, rounded(command.value));
      return true;
    case 'H':
      printer.environment.horizontal_motion = std::max(0, rounded(command.value * units_per_inch / 120));
      return true;
    case 'G':
      set_line_termination(printer.environment, rounded(command.value));
      return true;
    default:
      return false;
  }
}

bool handle_cursor_command(PclInterpreter& printer, const PclCommand& command) {
  const PrintEnvironment& environment = printer.environment;
  const double value = command.value;
  const char group = command.group;
  if (group == 'a' && command.letter == 'C') {
    move_to_x(printer, command, value * environment.horizontal_motion);
  } else if (group == 'a' && command.letter == 'H') {
    move_to_x(printer, command, value * 10);
  } else if (group == 'p' && command.letter == 'X') {
    move_to_x(printer, command, value * units_per_dot);
  } else if (group == 'a' && command.letter == 'R') {
    move_to_y(printer, command, value * environment.vertical_motion, first_line(environment));
  } else if (group == 'a' && command.letter == 'V') {
    move_to_y(printer, command, value * 10, environment.top_margin);
  } else if (group == 'p' && command.letter == 'Y') {
    move_to_y(printer, command, value * units_per_dot, environment.top_margin);
  } else {
    return false;
  }
  return true;
}

void start_transparent_data(PclInterpreter& printer) { printer.data_use = DataUse::transparent_text; }

bool handle_command(PclInterpreter& printer, const PclCommand& command) {
  if (command.parameterized == 0) {
    if (command.letter == 'E') {
      reset_printer(printer);
    } else if (command.letter == '=') {
      advance_lines(printer, printer.environment.vertical_motion / 2);
    } else {
      return false;
    }
    return true;
  }
  if (command.parameterized == '&' && command.group == 'l') {
    return handle_page_command(printer, command);
  }
  if (command.parameterized == '&' && command.group == 'k') {
    return handle_text_command(printer, command);
  }
  if (command.parameterized == '&' && command.group == 'p' && command.letter == 'X') {
    start_transparent_data(printer);
    return true;
  }
  if (handle_cursor_command(printer, command)) {
    return true;
  }
  return handle_raster_command(printer, command);
}

void take_command(PclInterpreter& printer, const PclCommand& command) {
  printer.data_use = DataUse::ignored;
  if (printer.raster.active && raster_command_locked_out(command)) {
    return;
  }
  if (!raster_command_continues(command)) {
    end_raster_graphics(printer);
  }
  if (!handle_command(printer, command)) {
    ++printer.skipped_commands;
  }
}

void take_data(PclInterpreter& printer, std::uint8_t byte) {
  if (printer.data_use == DataUse::raster_row) {
    take_raster_byte(printer, byte);
  }
  if (printer.data_use == DataUse::transparent_text) {
    print_character(printer, dos::unicode_of_code_page_437(byte));
  }
}

void take_character(PclInterpreter& printer, std::uint8_t byte) {
  end_raster_graphics(printer);
  if (byte < 0x20) {
    handle_control(printer, byte);
  } else {
    print_character(printer, dos::unicode_of_code_page_437(byte));
  }
}

void take_byte(PclInterpreter& printer, std::uint8_t byte) {
  ParsedByte parsed = parse_byte(printer.parser, byte);
  if (parsed.kind == ParsedKind::malformed) {
    ++printer.skipped_commands;
    parsed = parse_byte(printer.parser, byte);
  }
  switch (parsed.kind) {
    case ParsedKind::character:
      take_character(printer, parsed.byte);
      break;
    case ParsedKind::command:
      take_command(printer, parsed.command);
      break;
    case ParsedKind::data:
      take_data(printer, parsed.byte);
      break;
    case ParsedKind::nothing:
    case ParsedKind::malformed:
      break;
  }
}

}  // namespace

LogicalPage logical_page(const PrintEnvironment& environment) {
  const PaperSize& paper = paper_sizes[environment.paper];
  const LogicalPage dots =
      environment.orientation == Orientation::portrait ? paper.portrait_dots : paper.landscape_dots;
  return {dots.offset * units_per_dot, dots.width * units_per_dot};
}

void eject_page(PclInterpreter& printer) {
  printer.finished_pages.push_back(std::move(printer.page));
  printer.page = blank_page(printer.environment);
  printer.page_marked = false;
  ++printer.pages_ejected;
}

PclInterpreter start_interpreter() {
  PclInterpreter printer;
  reset_printer(printer);
  return printer;
}

void interpret(PclInterpreter& printer, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    take_byte(printer, byte);
  }
}

void end_job(PclInterpreter& printer) {
  end_raster_graphics(printer);
  if (printer.page_marked || printer.pages_ejected == 0) {
    eject_page(printer);
  }
}

}  // namespace page_render
