#include "page_render/page_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "page_render/glyph_masks.h"
#include "page_render/output_file.h"
#include "page_render/page_drawing.h"
#include "page_render/paper.h"
#include "page_render/pcl_interpreter.h"
#include "page_render/png_page.h"
#include "page_render/text_font.h"

namespace page_render {
namespace {

constexpr double points_per_unit = 72.0 / units_per_inch;
constexpr double png_pixels_per_unit = 1.0 / units_per_dot;

// The whole dots nearest to a length: A4 is 2480 x 3508 dots.
int dots_across(int units) { return (units + units_per_dot / 2) / units_per_dot; }

// The rows of dots that a recorded page's ink reaches, within the sheet's
// `height`.
InkRows ink_rows(cairo_surface_t* recording, int height) {
  double left = 0;
  double top = 0;
  double width = 0;
  double rows = 0;
  cairo_recording_surface_ink_extents(recording, &left, &top, &width, &rows);
  const int first = std::clamp(static_cast<int>(std::floor(top)), 0, height - 1);
  const int end = std::clamp(static_cast<int>(std::ceil(top + rows)), first + 1, height);
  return {first, end};
}

cairo_status_t write_to_output(void* closure, const unsigned char* data, unsigned int length) {
  auto* file = static_cast<OutputFile*>(closure);
  return write_output(*file, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string cairo_failure(const OutputFile& file, cairo_status_t status) {
  if (!file.error.empty()) {
    return file.error;
  }
  return "cannot draw the pages of " + file.target.string() + ": " + cairo_status_to_string(status);
}

}  // namespace

struct PageRenderer::Job {
  PageFormat format = PageFormat::pdf;
  std::filesystem::path path{};
  ExistingFile existing = ExistingFile::replaced;
  PclInterpreter printer = start_interpreter();
  cairo_font_face_t* font = nullptr;
  cairo_surface_t* pdf = nullptr;
  OutputFile pdf_file{};
  Sheet users_sheet = users_paper();
  int pages_written = 0;
  bool finished = false;
  std::string error{};

  ~Job() {
    abandon();
    if (font != nullptr) {
      cairo_font_face_destroy(font);
    }
  }

  // Destroying the surface completes the document, into the temporary file,
  // which is then removed.
  void abandon() {
    if (pdf != nullptr) {
      cairo_surface_destroy(pdf);
    }
    pdf = nullptr;
    abandon_output(pdf_file);
  }

  void start() {
    font = find_text_font(error);
    if (font == nullptr || format != PageFormat::pdf) {
      return;
    }
    if (!open_output(pdf_file, path, existing)) {
      error = pdf_file.error;
      return;
    }
    pdf = cairo_pdf_surface_create_for_stream(write_to_output, &pdf_file, 612, 792);
  }

  bool failed() const { return !error.empty(); }

  // The context's user space is then the page's units.
  static void place_page(cairo_t* context, const Placement& placement) {
    cairo_translate(context, placement.left, placement.top);
    cairo_scale(context, placement.scale, placement.scale);
  }

  void write_pdf_page(const Page& page) {
    const Placement placement = place_on_sheet(page, users_sheet);
    cairo_pdf_surface_set_size(pdf, placement.sheet.width * points_per_unit, placement.sheet.height * points_per_unit);
    cairo_t* context = cairo_create(pdf);
    cairo_scale(context, points_per_unit, points_per_unit);
    place_page(context, placement);
    draw_page(context, page, font);
    cairo_show_page(context);
    const cairo_status_t status = cairo_status(context);
    cairo_destroy(context);
    if (status != CAIRO_STATUS_SUCCESS) {
      error = cairo_failure(pdf_file, status);
    }
  }

  // Ink adds to the cover a dot has: the same as laying it over where marks
  // do not overlap, and a faster way through cairo for an A8 image.
  static void place_ink(cairo_t* context, const Placement& placement) {
    cairo_set_operator(context, CAIRO_OPERATOR_ADD);
    cairo_scale(context, png_pixels_per_unit, png_pixels_per_unit);
    place_page(context, placement);
  }

  // The page is recorded to find the rows its ink reaches, then drawn only
  // over those; the rest of the sheet is bare paper.
  void write_png_page(const Page& page) {
    const Placement placement = place_on_sheet(page, users_sheet);
    const int height = dots_across(placement.sheet.height);
    InkDrawing drawing{.draw = [&](cairo_t* context) {
      place_ink(context, placement);
      draw_page(context, page, font);
    }};
    if (!has_dots(page.canvas)) {
      drawing.stamps = [&](cairo_t* context) {
        place_ink(context, placement);
        return text_stamps(context, page, font);
      };
    }
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* context = cairo_create(recording);
    drawing.draw(context);
    cairo_destroy(context);
    const InkRows rows = ink_rows(recording, height);
    cairo_surface_destroy(recording);
    OutputFile file;
    if (!open_output(file, png_page_path(path, pages_written + 1), existing) ||
        !write_ink_png(file, dots_across(placement.sheet.width), height, rows, drawing) || !commit_output(file)) {
      error = file.error;
      abandon_output(file);
    }
  }

  void write_finished_pages() {
    for (const Page& page : printer.finished_pages) {
      if (failed()) {
        break;
      }
      if (format == PageFormat::pdf) {
        write_pdf_page(page);
      } else {
        write_png_page(page);
      }
      if (!failed()) {
        ++pages_written;
      }
    }
    printer.finished_pages.clear();
  }

  void finish_pdf() {
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    pdf = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
      error = cairo_failure(pdf_file, status);
    } else if (!commit_output(pdf_file)) {
      error = pdf_file.error;
    }
  }
};

PageRenderer::PageRenderer(PageFormat format, std::filesystem::path path, ExistingFile existing)
    : job_(std::make_unique<Job>()) {
  job_->format = format;
  job_->path = std::move(path);
  job_->existing = existing;
  job_->start();
}

PageRenderer::~PageRenderer() = default;

void PageRenderer::feed(std::span<const std::uint8_t> bytes) {
  if (job_->failed() || job_->finished) {
    return;
  }
  interpret(job_->printer, bytes);
  job_->write_finished_pages();
}

void PageRenderer::feed(std::string_view bytes) {
  feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool PageRenderer::finish() {
  Job& job = *job_;
  if (!job.finished && !job.failed()) {
    end_job(job.printer);
    job.write_finished_pages();
    if (job.pdf != nullptr && !job.failed()) {
      job.finish_pdf();
    }
  }
  job.finished = true;
  if (job.failed()) {
    job.abandon();
  }
  return !job.failed();
}

std::uint64_t PageRenderer::skipped_commands() const { return job_->printer.skipped_commands; }
int PageRenderer::pages_written() const { return job_->pages_written; }
const std::string& PageRenderer::error() const { return job_->error; }

void release_font_caches() {
  forget_glyph_masks();
  forget_text_font();
  cairo_debug_reset_static_data();
  FcFini();
}

std::filesystem::path png_page_path(const std::filesystem::path& path, int page) {
  if (page <= 1) {
    return path;
  }
  std::filesystem::path numbered = path;
  numbered.replace_filename(path.stem().string() + "-" + std::to_string(page) + path.extension().string());
  return numbered;
}

}  // namespace page_render
