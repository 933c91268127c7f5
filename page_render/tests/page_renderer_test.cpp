#include "page_render/page_renderer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "page_render/tests/render_support.h"
#include "tests/support/temporary_directory.h"

namespace page_render::testing {
namespace {

namespace fs = std::filesystem;

const std::string two_page_job = "First page\r\n\fSecond page\r\n\f";

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PageRendererTest : public ::testing::Test {
 protected:
  fs::path path(const std::string& name) const { return directory.host_path(name); }
  test_support::TemporaryDirectory directory;
};

TEST_F(PageRendererTest, AJobOfTwoPagesGivesAPdfOfTwoPages) {
  PageRenderer renderer(PageFormat::pdf, path("job.pdf"));
  renderer.feed(two_page_job);
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  EXPECT_EQ(renderer.pages_written(), 2);
  EXPECT_EQ(pdf_page_count(path("job.pdf")), 2);
  EXPECT_EQ(pdf_page_lines(path("job.pdf"), 1), std::vector<std::string>{"First page"});
  EXPECT_EQ(pdf_page_lines(path("job.pdf"), 2), std::vector<std::string>{"Second page"});
  EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"job.pdf"}) << "no temporary file left";
}

TEST_F(PageRendererTest, AJobOfTwoPagesGivesAPngForEachPage) {
  PageRenderer renderer(PageFormat::png, path("job.png"));
  renderer.feed(two_page_job);
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  EXPECT_EQ(files_in(directory.path()), (std::vector<std::string>{"job-2.png", "job.png"}));
  const GrayImage second = read_png(path("job-2.png"));
  EXPECT_EQ(second.width, 2550);
  EXPECT_EQ(second.height, 3300);
  EXPECT_EQ(png_page_path("out/screen", 3), fs::path("out/screen-3"));
}

// Black on white needs no colour: one bit of grey a dot, at 300 dots an
// inch (11,811 a metre).
TEST_F(PageRendererTest, APngPageIsOneBitOfGreyADot) {
  PageRenderer renderer(PageFormat::png, path("page.png"));
  renderer.feed("Ink\r\n\f");
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  std::ifstream file(path("page.png"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 1) << "bit depth";
  EXPECT_EQ(bytes[25], 0) << "colour type: grey";
  const std::size_t resolution = bytes.find("pHYs");
  ASSERT_NE(resolution, std::string::npos);
  EXPECT_EQ(bytes.substr(resolution + 4, 9), std::string("\0\0\x2e\x23\0\0\x2e\x23\x01", 9));
  EXPECT_LT(bytes.size(), 200'000u);
}

std::pair<int, int> first_and_last_ink_rows(const GrayImage& image) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.is_black(x, y)) {
        first = first < 0 ? y : first;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

// The PNG is drawn only over the rows with ink: none of it may be cut off.
TEST_F(PageRendererTest, APngPageHasTheInkOfItsFirstAndLastLinesAsThePdfHas) {
  const std::string job = "Top line\r\n" + std::string(50, '\n') + "gyp_ bottom line\r\n\f";
  for (const PageFormat format : {PageFormat::png, PageFormat::pdf}) {
    PageRenderer renderer(format, path(format == PageFormat::png ? "page.png" : "page.pdf"));
    renderer.feed(job);
    ASSERT_TRUE(renderer.finish()) << renderer.error();
  }
  const auto [png_first, png_last] = first_and_last_ink_rows(read_png(path("page.png")));
  const auto [pdf_first, pdf_last] = first_and_last_ink_rows(rasterize_pdf_page(path("page.pdf"), 1));
  ASSERT_GT(pdf_last - pdf_first, 2000);
  EXPECT_NEAR(png_first, pdf_first, 2);
  EXPECT_NEAR(png_last, pdf_last, 2);
}

// The threads that code a page's bands are kept for the next page; a child
// forked after has none of them and must still write its pages.
TEST_F(PageRendererTest, AProcessForkedAfterAPngPageWritesItsOwnPages) {
  std::string page;
  for (int line = 0; line < 60; ++line) {
    page += "Line after line, enough of them for many bands\r\n";
  }
  const auto write_page = [this, &page](const std::string& name) {
    PageRenderer renderer(PageFormat::png, path(name));
    renderer.feed(page + "\f");
    return renderer.finish();
  };
  ASSERT_TRUE(write_page("parent.png"));
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);  // a page waiting for threads it does not have never ends
    ::_exit(write_page("child.png") ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child's page did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_png(path("child.png")).width, read_png(path("parent.png")).width);
}

// A page of text alone has each glyph's mask laid where the glyph stands; a
// page with raster dots too is drawn whole by cairo. Above a dot at the foot
// of the page, both must have the same dots, on the paper as laid out and
// on a sheet it is shrunk onto.
TEST_F(PageRendererTest, GlyphsLaidByTheirMasksHaveTheDotsCairoDraws) {
  std::string text;
  for (int line = 0; line < 30; ++line) {
    for (int cell = 0; cell < 80; ++cell) {
      text += static_cast<char>(cell % 7 == 0 ? 0xB0 + (line + cell) % 48 : 33 + (line * 80 + cell) % 94);
    }
    text += line % 3 == 0 ? "\r\n" : "\r\x1B=";  // whole and half lines
  }
  const std::string dot_at_foot = "\x1B*p0x2900Y\x1B*r1A\x1B*b1W\x80\x1B*rB";
  constexpr int rows_compared = 2800;
  const std::vector<std::string> jobs = {
      "\x1B&l2A" + text,                       // Letter
      "\x1B&l26A" + text,                      // A4, as laid out
      "\x1B&l2A\x1B&k2S\x1B&l8D" + text,       // compressed, 8 lines an inch
      "\x1B&a3.5C\x1B*p17x5Y\x1B&k1S" + text,  // on the user's paper, from odd places
  };
  for (const std::string& job : jobs) {
    SCOPED_TRACE(job.substr(0, 24));
    for (const auto& [name, stream] : {std::pair{"laid.png", job}, std::pair{"drawn.png", job + dot_at_foot}}) {
      PageRenderer renderer(PageFormat::png, path(name));
      renderer.feed(stream + "\f");
      ASSERT_TRUE(renderer.finish()) << renderer.error();
    }
    const GrayImage laid = read_png(path("laid.png"));
    const GrayImage drawn = read_png(path("drawn.png"));
    ASSERT_EQ(laid.width, drawn.width);
    const auto end = static_cast<std::ptrdiff_t>(rows_compared) * laid.width;
    ASSERT_TRUE(
        std::any_of(laid.pixels.begin(), laid.pixels.begin() + end, [](std::uint8_t dot) { return dot < 128; }));
    EXPECT_TRUE(std::equal(laid.pixels.begin(), laid.pixels.begin() + end, drawn.pixels.begin()));
  }
}

// A page of text is drawn in bands of rows, which cut through its lines:
// every line of a page of the same line, 50 dots below the one above at
// 6 lines an inch, must have the same dots.
TEST_F(PageRendererTest, EveryLineOfAPngPageOfOneLineRepeatedHasTheSameDots) {
  std::string job = "\x1B&l2A";  // Letter, whatever the user's paper
  for (int line = 0; line < 60; ++line) {
    job += "Quick brown foxes jump over lazy dogs: 0123456789 $%&*()[]{} ygqpj \xDB\xB2\xB1\xB0\xC5\xCD\r\n";
  }
  PageRenderer renderer(PageFormat::png, path("page.png"));
  renderer.feed(job + "\f");
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  const GrayImage image = read_png(path("page.png"));
  const auto [first, last] = first_and_last_ink_rows(image);
  constexpr int line_dots = 50;
  ASSERT_GT(last - first, 59 * line_dots);
  const auto row = [&image](int y) {
    const auto start = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    return std::vector<std::uint8_t>(start, start + image.width);
  };
  // The first and last lines have no line above or below to reach into them.
  for (int y = first + line_dots; y + 2 * line_dots <= last; ++y) {
    ASSERT_EQ(row(y), row(y + line_dots)) << "row " << y;
  }
}

TEST_F(PageRendererTest, AnUnknownCommandIsSkippedAndCounted) {
  PageRenderer renderer(PageFormat::pdf, path("job.pdf"));
  renderer.feed("Bold \x1b(s3BWORD\x1b(s0B done\r\n");
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  EXPECT_EQ(renderer.skipped_commands(), 2u);
  EXPECT_EQ(pdf_page_lines(path("job.pdf"), 1), std::vector<std::string>{"Bold WORD done"});
}

TEST_F(PageRendererTest, TheCommandLineToolReportsSkippedCommands) {
  directory.write("job.prn", "text\x1b*c5A\x1b(s1S\f");
  int status = -1;
  const std::string errors = command_output(
      quoted(PCL_RENDER_PROGRAM) + " " + quoted(path("job.prn")) + " " + quoted(path("job.pdf")) + " 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "pcl-render: 2 printer commands skipped\n");
  EXPECT_EQ(pdf_page_lines(path("job.pdf"), 1), std::vector<std::string>{"text"});
  command_output(quoted(PCL_RENDER_PROGRAM) + " " + quoted(path("job.prn")) + " job.txt 2>/dev/null", &status);
  EXPECT_EQ(status, 2) << "no format for the output";
}

TEST_F(PageRendererTest, AReadOnlyFileIsLeftAsItIs) {
  directory.write("job.pdf", "old");
  fs::permissions(path("job.pdf"), fs::perms::owner_read | fs::perms::group_read);
  PageRenderer renderer(PageFormat::pdf, path("job.pdf"));
  renderer.feed(two_page_job);
  EXPECT_FALSE(renderer.finish());
  EXPECT_NE(renderer.error().find("read-only"), std::string::npos) << renderer.error();
  EXPECT_EQ(directory.read("job.pdf"), "old");
  EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"job.pdf"});
}

TEST_F(PageRendererTest, ALinkIsFollowedAndThePermissionBitsKept) {
  directory.write("pages/job.pdf", "old");
  fs::permissions(path("pages/job.pdf"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("pages/job.pdf", path("link.pdf"));
  PageRenderer renderer(PageFormat::pdf, path("link.pdf"));
  renderer.feed(two_page_job);
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  EXPECT_TRUE(fs::is_symlink(path("link.pdf")));
  EXPECT_EQ(pdf_page_count(path("pages/job.pdf")), 2);
  EXPECT_EQ(fs::status(path("pages/job.pdf")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PageRendererTest, AnUnfinishedJobLeavesNoFile) {
  {
    PageRenderer renderer(PageFormat::pdf, path("job.pdf"));
    renderer.feed(two_page_job);
  }
  EXPECT_TRUE(files_in(directory.path()).empty());
}

TEST_F(PageRendererTest, AFailedWriteIsReported) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full to fill";
  }
  PageRenderer renderer(PageFormat::pdf, "/dev/full");
  renderer.feed(two_page_job);
  EXPECT_FALSE(renderer.finish());
  EXPECT_NE(renderer.error().find("/dev/full"), std::string::npos) << renderer.error();
}

}  // namespace
}  // namespace page_render::testing
