#include "page_render/tests/render_support.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "charset/code_page_437.h"
#include "page_render/page_renderer.h"
#include "page_render/text_font.h"
#include "print_path/page_render_module.h"

namespace page_render::testing {

std::string command_output(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, count);
  }
  const int result = ::pclose(pipe);
  if (status != nullptr) {
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }
  return output;
}

std::string quoted(const std::filesystem::path& path) {
  std::string text = "'";
  for (const char character : path.string()) {
    text += character == '\'' ? std::string("'\\''") : std::string(1, character);
  }
  return text + "'";
}

GrayImage read_png(const std::filesystem::path& path) {
  GrayImage image;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < image.width; ++x) {
        image.pixels[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>((row[x] >> 8) & 0xFF);
      }
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

GrayImage rasterize_pdf_page(const std::filesystem::path& pdf, int page) {
  const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page);
  const std::string portable_graymap = command_output("pdftoppm -r 300 -gray" + pages + " " + quoted(pdf));
  std::istringstream stream(portable_graymap);
  std::string magic;
  int largest = 0;
  GrayImage image;
  stream >> magic >> image.width >> image.height >> largest;
  stream.get();
  EXPECT_EQ(magic, "P5");
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  stream.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return image;
}

namespace {

std::string attribute(const std::string& element, const std::string& name) {
  const std::size_t start = element.find(name + "=\"") + name.size() + 2;
  return element.substr(start, element.find('"', start) - start);
}

std::string without_entities(std::string text) {
  const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

}  // namespace

PdfPageLayout pdf_page_layout(const std::filesystem::path& pdf, int page) {
  const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page);
  std::istringstream document(command_output("pdftotext -bbox -enc UTF-8" + pages + " " + quoted(pdf) + " -"));
  PdfPageLayout layout;
  for (std::string line; std::getline(document, line);) {
    if (const std::size_t open = line.find("<page "); open != std::string::npos) {
      layout.width = std::stod(attribute(line, "width"));
      layout.height = std::stod(attribute(line, "height"));
    }
    const std::size_t open = line.find("<word ");
    if (open == std::string::npos) {
      continue;
    }
    const std::size_t text_start = line.find('>', open) + 1;
    const std::string element = line.substr(open, text_start - open);
    layout.words.push_back({std::stod(attribute(element, "xMin")), std::stod(attribute(element, "yMin")),
                            std::stod(attribute(element, "xMax")), std::stod(attribute(element, "yMax")),
                            without_entities(line.substr(text_start, line.find("</word>") - text_start))});
  }
  return layout;
}

namespace {

// The UTF-8 characters of a text, one string each.
std::vector<std::string> characters_of(const std::string& text) {
  std::vector<std::string> characters;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80 && !characters.empty()) {
      characters.back() += byte;
    } else {
      characters.emplace_back(1, byte);
    }
  }
  return characters;
}

}  // namespace

std::vector<std::string> pdf_page_lines(const std::filesystem::path& pdf, int page, double column_points,
                                        double line_points) {
  constexpr double logical_page_left = 18;
  const std::vector<PdfWord> words = pdf_page_layout(pdf, page).words;
  if (words.empty()) {
    return {};
  }
  double top = words.front().top;
  for (const PdfWord& word : words) {
    top = std::min(top, word.top);
  }
  std::vector<std::vector<std::string>> cells;
  for (const PdfWord& word : words) {
    const auto line = static_cast<std::size_t>(std::lround((word.top - top) / line_points));
    auto column = static_cast<std::size_t>(std::lround((word.left - logical_page_left) / column_points));
    if (cells.size() <= line) {
      cells.resize(line + 1);
    }
    for (const std::string& character : characters_of(word.text)) {
      if (cells[line].size() <= column) {
        cells[line].resize(column + 1, " ");
      }
      cells[line][column++] = character;
    }
  }
  std::vector<std::string> lines;
  for (const auto& row : cells) {
    std::string text;
    for (const std::string& character : row) {
      text += character;
    }
    lines.push_back(text);
  }
  return lines;
}

int pdf_page_count(const std::filesystem::path& pdf) {
  std::istringstream info(command_output("pdfinfo " + quoted(pdf)));
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("Pages:", 0) == 0) {
      return std::stoi(line.substr(6));
    }
  }
  return 0;
}

std::string code_page_437_as_utf8(const std::string& bytes) {
  std::string text;
  for (const char byte : bytes) {
    dos::append_utf8(text, dos::unicode_of_code_page_437(static_cast<std::uint8_t>(byte)));
  }
  return text;
}

std::vector<std::string> five_city_route_copy_lines() {
  return {
      "Shortest route from:  Bravo",
      "To                 :  Delta",
      "",
      "Route   Miles    City",
      "",
      "Start            Bravo",
      " I-10      45    Alpha",
      "US-66      30    Charlie",
      " ZO-0      20    Delta",
      "        -----",
      " End       95    Total Miles",
  };
}

}  // namespace page_render::testing

namespace {

class FontCachesReleased : public ::testing::Environment {
 public:
  // The tests hold two renderers: the one they are linked with and the
  // module the printer targets load. Both fonts go before the caches under
  // them.
  void TearDown() override {
    page_render::forget_text_font();
    print_path::release_page_render_fonts();
    page_render::release_font_caches();
  }
};

const auto* const font_caches = ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

}  // namespace
