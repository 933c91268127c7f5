// Times turning the largest graphics print (640 x 350, 236,108 bytes) into a
// PDF page and into a PNG page, by the renderer alone and as a whole print
// of lasergraphy to the pdf: and png: printers (screen memory read, stream
// made, pages written), and prints the figures beside the time the printer
// port itself takes to carry the stream.
//   graphics_page [REPEATS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

std::string graphics_stream() {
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
  lasergraphy::print_screen_handler(program, busy_screen());
  return stream;
}

double seconds_to_render(page_render::PageFormat format, const std::filesystem::path& path, const std::string& stream,
                         int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int repeat = 0; repeat < repeats; ++repeat) {
    page_render::PageRenderer renderer(format, path);
    renderer.feed(stream);
    if (!renderer.finish()) {
      std::fprintf(stderr, "graphics_page: %s\n", renderer.error().c_str());
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

double seconds_to_print(const std::string& setting, int repeats) {
  const auto parsed = print_path::parse_printer_setting(setting);
  const auto& target = std::get<print_path::PrinterTarget>(parsed);
  const lasergraphy::ScreenSnapshot screen = busy_screen();
  const auto start = std::chrono::steady_clock::now();
  for (int repeat = 0; repeat < repeats; ++repeat) {
    lasergraphy::ResidentState program;
    program.machine.printer.target = lasergraphy::port_printer_for({target});
    lasergraphy::print_screen_handler(program, screen);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

}  // namespace

int main(int count, char** values) {
  const int repeats = count > 1 ? std::max(1, std::atoi(values[1])) : 5;
  const std::string stream = graphics_stream();
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path pdf = folder / ("graphics-page-" + std::to_string(::getpid()) + ".pdf");
  const std::filesystem::path png = folder / ("graphics-page-" + std::to_string(::getpid()) + ".png");
  const double pdf_seconds = seconds_to_render(page_render::PageFormat::pdf, pdf, stream, repeats);
  const double png_seconds = seconds_to_render(page_render::PageFormat::png, png, stream, repeats);
  const auto pdf_bytes = std::filesystem::file_size(pdf);
  const auto png_bytes = std::filesystem::file_size(png);
  std::filesystem::remove(pdf);
  std::filesystem::remove(png);
  const double pdf_print_seconds = seconds_to_print("pdf:" + pdf.string(), repeats);
  const double png_print_seconds = seconds_to_print("png:" + png.string(), repeats);
  const bool printed = std::filesystem::exists(pdf) && std::filesystem::exists(png);
  std::filesystem::remove(pdf);
  std::filesystem::remove(png);
  if (!printed) {
    std::fprintf(stderr, "graphics_page: the prints left no pages\n");
    return 1;
  }
  // A parallel port carries about 100,000 bytes a second to the printer.
  const double port_seconds = static_cast<double>(stream.size()) / 100000;
  std::printf("graphics page of %zu stream bytes, mean of %d runs\n", stream.size(), repeats);
  std::printf("%-28s %10s %12s\n", "", "measured", "baseline");
  std::printf("%-28s %10.3f %12.3f  (the stream through a printer port)\n", "to PDF (s)", pdf_seconds, port_seconds);
  std::printf("%-28s %10.3f %12.3f\n", "to PNG at 300 dpi (s)", png_seconds, port_seconds);
  std::printf("%-28s %10.3f %12.3f  (a whole print, screen to file)\n", "lasergraphy to pdf: (s)", pdf_print_seconds,
              port_seconds);
  std::printf("%-28s %10.3f %12.3f\n", "lasergraphy to png: (s)", png_print_seconds, port_seconds);
  std::printf("%-28s %10ju %12s\n", "PDF size (bytes)", static_cast<std::uintmax_t>(pdf_bytes), "");
  std::printf("%-28s %10ju %12s\n", "PNG size (bytes)", static_cast<std::uintmax_t>(png_bytes), "");
  return 0;
}
