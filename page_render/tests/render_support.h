#pragma once

// Reading back what a renderer wrote: the text of a PDF as pdftotext gives
// it, and the pixels of a PNG page or of a PDF page rasterised by pdftoppm.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace page_render::testing {

struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels{};  // 0 black to 255 white
  bool is_black(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 128; }
};

// Standard output of a shell command; the exit status in `status`.
std::string command_output(const std::string& command, int* status = nullptr);
std::string quoted(const std::filesystem::path& path);

GrayImage read_png(const std::filesystem::path& path);
// Page `page` of the PDF at 300 dots per inch.
GrayImage rasterize_pdf_page(const std::filesystem::path& pdf, int page);
// A word of a PDF page and its box, in points from the page's top-left corner.
struct PdfWord {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  std::string text;
};
// The page's box and its words as pdftotext finds them.
struct PdfPageLayout {
  double width = 0;
  double height = 0;
  std::vector<PdfWord> words{};
};
PdfPageLayout pdf_page_layout(const std::filesystem::path& pdf, int page);
// The text of one page as pdftotext reads it, each word put back in the
// column and line of its position: lines of `line_points`, columns of
// `column_points` from the logical page's left edge a quarter inch in.
// Trailing blanks and empty lines at the end are left out.
std::vector<std::string> pdf_page_lines(const std::filesystem::path& pdf, int page, double column_points = 7.2,
                                        double line_points = 12);
int pdf_page_count(const std::filesystem::path& pdf);

std::string code_page_437_as_utf8(const std::string& bytes);

// The lines of zor's route copy from Bravo to Delta over Alpha and Charlie in
// the five-city network of zor's tests, as the printer puts them on paper.
std::vector<std::string> five_city_route_copy_lines();

}  // namespace page_render::testing
