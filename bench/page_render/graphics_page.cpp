// Times turning a text print (80 x 25, 2,051 bytes) and the largest graphics
// print (640 x 350, 236,108 bytes) into a PDF page and into a PNG page, by
// the renderer alone and as a whole print of lasergraphy to the pdf: and
// png: printers (screen memory read, stream made, pages written), with the
// files' sizes, the best of the runs, and prints the figures beside those
// recorded before the PDF was written in large blocks, the font kept and the
// PNG made one bit deep.
//   graphics_page [REPEATS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "lasergraphy/graphics_print.h"
#include "lasergraphy/resident.h"
#include "lasergraphy/simulated_pc.h"
#include "page_render/page_renderer.h"
#include "print_path/printer_setting.h"

namespace {

// A busy screen of diagonal stripes and circles in mode 16.
lasergraphy::ScreenSnapshot busy_screen() {
  lasergraphy::ScreenSnapshot screen;
  screen.bios_data_area[0x08] = 0x78;  // printer port 0x378
  screen.bios_data_area[0x09] = 0x03;
  screen.bios_data_area[0x49] = 16;
  screen.bios_data_area[0x4A] = 80;
  for (auto& plane : screen.planes) {
    plane.assign(65536, 0);
  }
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int dx = x - 320;
      const int dy = y - 175;
      if ((x + y) % 16 < 3 || (dx * dx + dy * dy) / 900 % 2 == 1) {
        screen.planes[0][y * 80 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return screen;
}

// A screen of text in mode 3: letters in light grey on black.
lasergraphy::ScreenSnapshot text_screen() {
  lasergraphy::ScreenSnapshot screen;
  screen.bios_data_area[0x08] = 0x78;
  screen.bios_data_area[0x09] = 0x03;
  screen.bios_data_area[0x49] = 3;
  screen.bios_data_area[0x4A] = 80;
  screen.bios_data_area[0x84] = 24;
  screen.text_memory.assign(0x8000, 0);
  for (int cell = 0; cell < 2000; ++cell) {
    screen.text_memory.push_back(static_cast<std::uint8_t>('A' + cell % 26));
    screen.text_memory.push_back(0x07);
  }
  return screen;
}

std::string printed_stream(const lasergraphy::ScreenSnapshot& screen) {
  lasergraphy::ResidentState program;
  std::string stream;
  program.machine.printer.target = {
      .open = [] { return true; },
      .write_byte =
          [&stream](std::uint8_t byte) {
            stream += static_cast<char>(byte);
            return true;
          },
      .close = [] { return true; },
  };
  lasergraphy::print_screen_handler(program, screen);
  return stream;
}

// The best of the runs: the figure least disturbed by the machine's other
// work.
template <typename Run>
double best_seconds(int repeats, Run run) {
  double best = std::numeric_limits<double>::max();
  for (int repeat = 0; repeat < repeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

double seconds_to_render(page_render::PageFormat format, const std::filesystem::path& path, const std::string& stream,
                         int repeats) {
  return best_seconds(repeats, [&] {
    page_render::PageRenderer renderer(format, path);
    renderer.feed(stream);
    if (!renderer.finish()) {
      std::fprintf(stderr, "graphics_page: %s\n", renderer.error().c_str());
      std::exit(1);
    }
  });
}

double seconds_to_print(const std::string& setting, const lasergraphy::ScreenSnapshot& screen, int repeats) {
  const auto parsed = print_path::parse_printer_setting(setting);
  const auto& target = std::get<print_path::PrinterTarget>(parsed);
  return best_seconds(repeats, [&] {
    lasergraphy::ResidentState program;
    program.machine.printer.target = lasergraphy::port_printer_for({target});
    lasergraphy::print_screen_handler(program, screen);
  });
}

struct Figures {
  double pdf_seconds = 0;
  double png_seconds = 0;
  double pdf_print_seconds = 0;
  double png_print_seconds = 0;
  std::uintmax_t pdf_bytes = 0;
  std::uintmax_t png_bytes = 0;
};

Figures measure(const lasergraphy::ScreenSnapshot& screen, int repeats) {
  const std::string stream = printed_stream(screen);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path pdf = folder / ("graphics-page-" + std::to_string(::getpid()) + ".pdf");
  const std::filesystem::path png = folder / ("graphics-page-" + std::to_string(::getpid()) + ".png");
  Figures figures;
  figures.pdf_seconds = seconds_to_render(page_render::PageFormat::pdf, pdf, stream, repeats);
  figures.png_seconds = seconds_to_render(page_render::PageFormat::png, png, stream, repeats);
  figures.pdf_bytes = std::filesystem::file_size(pdf);
  figures.png_bytes = std::filesystem::file_size(png);
  std::filesystem::remove(pdf);
  std::filesystem::remove(png);
  figures.pdf_print_seconds = seconds_to_print("pdf:" + pdf.string(), screen, repeats);
  figures.png_print_seconds = seconds_to_print("png:" + png.string(), screen, repeats);
  const bool printed = std::filesystem::exists(pdf) && std::filesystem::exists(png);
  std::filesystem::remove(pdf);
  std::filesystem::remove(png);
  if (!printed) {
    std::fprintf(stderr, "graphics_page: the prints left no pages\n");
    std::exit(1);
  }
  return figures;
}

// Recorded on this machine with the same runs (load about 29 on 15 cores)
// while the PNG page was cairo's full colour one and each small write of
// cairo's went to the file.
constexpr Figures recorded_text{0.0045, 0.3702, 0.0041, 0.3657, 7544, 418369};
constexpr Figures recorded_graphics{0.0582, 0.3711, 0.0723, 0.3857, 31325, 173575};

void print_figures(const char* page, const Figures& now, const Figures& before, const char* png_bytes_aim) {
  std::printf("%s\n", page);
  std::printf("  %-26s %10.1f %10.1f\n", "to PDF (ms)", now.pdf_seconds * 1000, before.pdf_seconds * 1000);
  std::printf("  %-26s %10.1f %10.1f  at most 3x the PDF's\n", "to PNG at 300 dpi (ms)", now.png_seconds * 1000,
              before.png_seconds * 1000);
  std::printf("  %-26s %10.1f %10.1f\n", "PNG time / PDF time", now.png_seconds / now.pdf_seconds,
              before.png_seconds / before.pdf_seconds);
  std::printf("  %-26s %10.1f %10.1f\n", "lasergraphy to pdf: (ms)", now.pdf_print_seconds * 1000,
              before.pdf_print_seconds * 1000);
  std::printf("  %-26s %10.1f %10.1f\n", "lasergraphy to png: (ms)", now.png_print_seconds * 1000,
              before.png_print_seconds * 1000);
  std::printf("  %-26s %10ju %10ju\n", "PDF size (bytes)", now.pdf_bytes, before.pdf_bytes);
  std::printf("  %-26s %10ju %10ju  %s\n", "PNG size (bytes)", now.png_bytes, before.png_bytes, png_bytes_aim);
}

}  // namespace

// The machine's load over the last minute, five and fifteen minutes, as
// /proc/loadavg has it, with its count of processors.
std::string machine_load() {
  std::ifstream file("/proc/loadavg");
  double minute = 0;
  double five = 0;
  double fifteen = 0;
  if (!(file >> minute >> five >> fifteen)) {
    return "unknown";
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f on %u processors", minute, five, fifteen,
                std::thread::hardware_concurrency());
  return text;
}

int main(int count, char** values) {
  const int repeats = count > 1 ? std::max(1, std::atoi(values[1])) : 20;
  std::printf("load before the runs: %s\n", machine_load().c_str());
  const Figures text = measure(text_screen(), repeats);
  const Figures graphics = measure(busy_screen(), repeats);
  std::printf("best of %d runs; %-17s %10s %10s  aim\n", repeats, "", "measured", "before");
  print_figures("text page, 2,051 stream bytes", text, recorded_text, "at most 200 KB");
  print_figures("graphics page, 236,108 stream bytes", graphics, recorded_graphics, "");
  std::printf("load after the runs: %s\n", machine_load().c_str());
  return 0;
}
