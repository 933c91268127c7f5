#pragma once

// The printer: the byte stream a program sends, interpreted as a PCL laser
// printer with the PC-8 character set would, into finished pages.

#include <cstdint>
#include <span>
#include <vector>

#include "page_render/page.h"
#include "page_render/pcl_syntax.h"

namespace page_render {

enum class Orientation { portrait, landscape };

// What CR, LF and FF also do: mode 1 adds LF to CR, mode 2 CR to LF and FF,
// mode 3 both.
struct LineTermination {
  bool carriage_return_feeds = false;
  bool feeds_return = false;
};

struct PrintEnvironment {
  int paper = 0;              // index into the paper table of the interpreter
  bool paper_chosen = false;  // by the job, else the printer's own
  Orientation orientation = Orientation::portrait;
  int top_margin = 0;         // units from the top of the page
  int text_length = 0;        // units from the top margin to the bottom margin
  int horizontal_motion = 0;  // one column, in units
  int vertical_motion = 0;    // one line, in units
  LineTermination line_termination{};
  bool perforation_skip = true;
};

// Where the bytes of a command's data go.
enum class DataUse { ignored, raster_row, transparent_text };

struct RasterState {
  bool active = false;
  bool starts_at_cursor = false;  // else at the logical page's left edge
  int left_margin = 0;            // units from the logical page's left edge
  int resolution = 75;            // dots per inch
  std::uint32_t row_length = 0;
  std::vector<std::uint8_t> row{};
};

struct PclInterpreter {
  EscapeParser parser{};
  PrintEnvironment environment{};
  // x from the logical page's left edge, y from the top of the page.
  int cursor_x = 0;
  int cursor_y = 0;
  RasterState raster{};
  DataUse data_use = DataUse::ignored;
  Page page{};
  bool page_marked = false;
  int pages_ejected = 0;
  std::vector<Page> finished_pages{};  // taken away by the caller
  std::uint64_t skipped_commands = 0;
  // Page units a dot of the page's canvas covers: the printer's 300 dots an
  // inch for pages that are drawn; a coarser canvas serves checks that draw
  // nothing and must be quick.
  int canvas_dot_units = units_per_dot;
};

// A printer just reset, at the start of a job.
PclInterpreter start_interpreter();
void interpret(PclInterpreter& printer, std::span<const std::uint8_t> bytes);
// Ejects a page that holds anything; a job that printed no page at all gets
// one blank page.
void end_job(PclInterpreter& printer);

// Where the page's printable area lies across the page, in units.
struct LogicalPage {
  int offset = 0;
  int width = 0;
};
LogicalPage logical_page(const PrintEnvironment& environment);
void eject_page(PclInterpreter& printer);

}  // namespace page_render
