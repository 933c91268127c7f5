#include "page_render/paper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "page_render/page_renderer.h"
#include "page_render/tests/render_support.h"
#include "tests/support/temporary_directory.h"

namespace page_render::testing {
namespace {

// A page as full as a printer takes it: 60 lines of 80 columns at 10
// characters and 6 lines an inch, each line one word.
std::string full_page(const std::string& paper_command = "") {
  std::string job = paper_command;
  for (int line = 0; line < 60; ++line) {
    job.append(std::string(80, 'M')).append("\r\n");
  }
  return job;
}

struct PaperCase {
  const char* name;
  const char* paper_setting;  // nullptr: none set
  const char* job_paper_command;
  double width_points;
  double height_points;
  double least_inset_points;  // of every character from every edge
};

class PaperTest : public ::testing::TestWithParam<PaperCase> {
 protected:
  void SetUp() override {
    if (GetParam().paper_setting == nullptr) {
      ::unsetenv("PAPERSIZE");
      ::setenv("PAPERCONF", directory.host_path("no-papersize").c_str(), 1);
    } else {
      ::setenv("PAPERSIZE", GetParam().paper_setting, 1);
    }
  }
  void TearDown() override {
    ::setenv("PAPERSIZE", "letter", 1);
    ::unsetenv("PAPERCONF");
  }
  test_support::TemporaryDirectory directory;
};

constexpr double a4_width = 595.276;
constexpr double a4_height = 841.89;

// clang-format off
const PaperCase paper_cases[] = {
    // name                setting   the job's own paper  sheet width x height  inset
    {"Letter",             "letter", "",                  612, 792,             18},
    {"A4",                 "a4",     "",                  a4_width, a4_height,  18},
    {"CapitalA4",          "A4",     "",                  a4_width, a4_height,  18},
    {"NoSetting",          nullptr,  "",                  612, 792,             18},
    {"UnknownPaper",       "bogus",  "",                  612, 792,             18},
    {"A4TurnedByTheJob",   "a4",     "\x1b&l1O",          a4_height, a4_width,  18},
    {"LetterOfTheJobOnA4", "a4",     "\x1b&l2A",          612, 792,             18},
    // The job's own A4 page as a printer lays it out: its logical page
    // starts 71 dots in and is 77 columns wide.
    {"A4OfTheJobOnLetter", "letter", "\x1b&l26A",         a4_width, a4_height,  17},
};
// clang-format on

TEST_P(PaperTest, ThePageIsTheSheetAndEveryCharacterIsAQuarterInchInside) {
  const PaperCase& paper = GetParam();
  PageRenderer renderer(PageFormat::pdf, directory.host_path("page.pdf"));
  renderer.feed(full_page(paper.job_paper_command));
  ASSERT_TRUE(renderer.finish()) << renderer.error();

  const PdfPageLayout layout = pdf_page_layout(directory.host_path("page.pdf"), 1);
  EXPECT_NEAR(layout.width, paper.width_points, 0.1);
  EXPECT_NEAR(layout.height, paper.height_points, 0.1);
  ASSERT_FALSE(layout.words.empty());
  const double inset = paper.least_inset_points - 0.01;
  for (const PdfWord& word : layout.words) {
    EXPECT_GE(word.left, inset) << word.text;
    EXPECT_GE(word.top, inset) << word.text;
    EXPECT_LE(word.right, layout.width - inset) << word.text;
    EXPECT_LE(word.bottom, layout.height - inset) << word.text;
  }
  if (paper.least_inset_points == 18) {
    EXPECT_EQ(layout.words.front().text, std::string(80, 'M')) << "all 80 columns on the line";
  }
}

TEST_P(PaperTest, APngPageIsTheSheetAt300DotsAnInch) {
  const PaperCase& paper = GetParam();
  PageRenderer renderer(PageFormat::png, directory.host_path("page.png"));
  renderer.feed(full_page(paper.job_paper_command));
  ASSERT_TRUE(renderer.finish()) << renderer.error();
  const GrayImage image = read_png(directory.host_path("page.png"));
  EXPECT_NEAR(image.width, paper.width_points * 300 / 72, 1);
  EXPECT_NEAR(image.height, paper.height_points * 300 / 72, 1);
}

INSTANTIATE_TEST_SUITE_P(Papers, PaperTest, ::testing::ValuesIn(paper_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace page_render::testing
