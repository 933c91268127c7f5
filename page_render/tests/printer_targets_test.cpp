// The pdf: and png: printers as the programs meet them: lasergraphy's
// prints and zor's route copy through DOS_LPT1, read back from the files
// they leave, and the jobs, folders, pipes and messages of the printer
// connection.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console/platform/headless.h"
#include "lasergraphy/tests/print_fixture.h"
#include "page_render/page_renderer.h"
#include "page_render/tests/render_support.h"
#include "print_path/printer_connection.h"
#include "tests/support/temporary_directory.h"
#include "zor/route_planner.h"
#include "zor/tests/zor_test_support.h"

namespace page_render::testing {
namespace {

namespace fs = std::filesystem;
using lasergraphy::ScreenSnapshot;
using lasergraphy::testing::fill_patterned_page;
using lasergraphy::testing::patterned_character;
using lasergraphy::testing::screen_in_mode;
using lasergraphy::testing::TextMemory;
using test_support::TemporaryDirectory;

print_path::PrinterTarget target_of(const std::string& setting) {
  return std::get<print_path::PrinterTarget>(print_path::parse_printer_setting(setting));
}

std::vector<fs::path> files_in(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// One job through a connection to the printer the setting names.
bool print_job(const std::string& setting, std::string_view bytes) {
  print_path::PrinterConnection printer(target_of(setting), std::chrono::seconds(10));
  printer.write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return printer.finish();
}

class PrinterTargetTest : public ::testing::Test {
 protected:
  void SetUp() override { print_path::take_printer_messages(); }
  // Prints the screen as the resident copy does, to the printer named.
  void print_screen(const std::string& setting, const ScreenSnapshot& screen) {
    lasergraphy::ResidentState program;
    program.machine.printer.target = lasergraphy::port_printer_for({target_of(setting)});
    lasergraphy::print_screen_handler(program, screen);
  }
  TemporaryDirectory folder;
};

struct WidthCase {
  std::uint8_t mode;
  int columns;
  double column_points;
};

std::ostream& operator<<(std::ostream& stream, const WidthCase& width) { return stream << width.columns << " columns"; }

class PrintedWidthTest : public PrinterTargetTest, public ::testing::WithParamInterface<WidthCase> {};

// Past 80 columns the print is compressed to 16.67 characters an inch.
TEST_P(PrintedWidthTest, TextScreenPrintedToPdfFileReadsAsTheScreen) {
  const auto [mode, columns, column_points] = GetParam();
  ScreenSnapshot screen = screen_in_mode(mode, static_cast<std::uint16_t>(columns));
  fill_patterned_page(screen, TextMemory::color_text, 0, columns, 25);
  std::vector<std::string> rows(25);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      rows[row] += static_cast<char>(patterned_character(row, column));
    }
  }
  const std::string pdf = folder.host_path("screen.pdf");
  print_screen("pdf:" + pdf, screen);
  EXPECT_EQ(pdf_page_count(pdf), 1);
  EXPECT_EQ(pdf_page_lines(pdf, 1, column_points), rows);
  EXPECT_TRUE(print_path::take_printer_messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Widths, PrintedWidthTest,
                         ::testing::Values(WidthCase{1, 40, 7.2}, WidthCase{3, 80, 7.2}, WidthCase{3, 132, 4.32}));

TEST_F(PrinterTargetTest, GraphicsScreenPrintedToPngIsTheRenderersOwnPage) {
  lasergraphy::testing::PrinterRecord collected;
  lasergraphy::ResidentState program;
  program.machine.printer.target = lasergraphy::testing::collecting_printer(collected);
  ScreenSnapshot screen = screen_in_mode(6);
  for (int row = 0; row < 100; ++row) {
    screen.text_memory[0x8000 + row * 80 + row % 80] = 0xF0;
  }
  lasergraphy::print_screen_handler(program, screen);
  PageRenderer renderer(PageFormat::png, folder.host_path("own.png"));
  renderer.feed(std::span(collected.bytes));
  ASSERT_TRUE(renderer.finish()) << renderer.error();

  print_screen("png:" + folder.host_path("printed.png"), screen);
  const GrayImage own = read_png(folder.host_path("own.png"));
  const GrayImage printed = read_png(folder.host_path("printed.png"));
  EXPECT_EQ(printed.width, 2550);
  EXPECT_EQ(printed.height, own.height);
  EXPECT_TRUE(printed.pixels == own.pixels);
  EXPECT_GT(std::count(own.pixels.begin(), own.pixels.end(), 0), 1000);
}

// The route copy of the five-city network, printed by zor with "P".
TEST_F(PrinterTargetTest, ZorRouteCopyPrintedToPdfReadsAsItsLines) {
  dos::PlatformSettings settings;
  settings.drive_directories['D'] = folder.path();
  settings.start_directory = folder.path();
  settings.lpt1 = "pdf:" + folder.host_path("route.pdf");
  folder.write("ZOR.DAT", zor::testing::network_file_text(5, zor::testing::five_city_network()));
  dos::HeadlessConsole console(settings, dos::HeadlessPrinter::from_settings);
  console.type("1BDYP");
  console.run([] { zor::run_route_planner(); });
  EXPECT_EQ(pdf_page_lines(folder.host_path("route.pdf"), 1), five_city_route_copy_lines());
}

TEST_F(PrinterTargetTest, EachFormFeedStartsAPageAndTheNextJobReplacesTheFile) {
  const std::string pdf = folder.host_path("job.pdf");
  ASSERT_TRUE(print_job("pdf:" + pdf, "first page\r\n\fsecond page\r\n\f"));
  EXPECT_EQ(pdf_page_count(pdf), 2);
  EXPECT_EQ(pdf_page_lines(pdf, 2), std::vector<std::string>{"second page"});
  ASSERT_TRUE(print_job("pdf:" + pdf, "a job of its own\f"));
  EXPECT_EQ(pdf_page_count(pdf), 1);
  EXPECT_EQ(pdf_page_lines(pdf, 1), std::vector<std::string>{"a job of its own"});
}

TEST_F(PrinterTargetTest, FolderTargetMakesANewPrivateFileForEachJob) {
  const std::string setting = "pdf:" + folder.host_path("prints/");
  fs::create_directory(folder.host_path("prints"));
  ASSERT_TRUE(print_job(setting, "one\f"));
  ASSERT_TRUE(print_job(setting, "two\f"));
  const std::vector<fs::path> files = files_in(folder.host_path("prints"));
  ASSERT_EQ(files.size(), 2u);
  const std::vector<std::string> texts = {pdf_page_lines(files[0], 1).at(0), pdf_page_lines(files[1], 1).at(0)};
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
  for (const fs::path& file : files) {
    EXPECT_TRUE(file.filename().string().starts_with("print-")) << file;
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
  }
}

// A name taken by the time the job's file is complete is not written over.
TEST_F(PrinterTargetTest, NewFileOnlyLeavesAFileOfItsNameAlone) {
  PageRenderer renderer(PageFormat::pdf, folder.host_path("taken.pdf"), ExistingFile::kept);
  renderer.feed("page\f");
  folder.write("taken.pdf", "the user's own");
  EXPECT_FALSE(renderer.finish());
  EXPECT_NE(renderer.error().find("File exists"), std::string::npos) << renderer.error();
  EXPECT_EQ(folder.read("taken.pdf"), "the user's own");
  EXPECT_EQ(files_in(folder.path()).size(), 1u) << "the job's temporary file is gone";
}

// A program that keeps the printer open: a second without bytes ends the
// job, and its file is there while the printer is still open.
TEST_F(PrinterTargetTest, SecondWithoutBytesEndsTheJob) {
  fs::create_directory(folder.host_path("prints"));
  print_path::PrinterConnection printer(target_of("png:" + folder.host_path("prints/")), std::chrono::seconds(10));
  const std::uint8_t first_job = '1';
  printer.write(std::span(&first_job, 1));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (files_in(folder.host_path("prints")).empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(files_in(folder.host_path("prints")).size(), 1u);
  printer.write_byte('2');
  EXPECT_TRUE(printer.finish());
  EXPECT_EQ(files_in(folder.host_path("prints")).size(), 2u);
}

TEST_F(PrinterTargetTest, PipedJobGivesTheCommandTheWholePdf) {
  const std::string pdf = folder.host_path("from the pipe.pdf");
  ASSERT_TRUE(print_job("pdf:|cat > " + page_render::testing::quoted(pdf), "piped\f"));
  EXPECT_EQ(pdf_page_lines(pdf, 1), std::vector<std::string>{"piped"});
  ASSERT_FALSE(print_job("pdf:|cat > /dev/null; exit 3", "refused\f"));
  EXPECT_EQ(print_path::take_printer_messages(),
            std::vector<std::string>{"printer pdf:|cat > /dev/null; exit 3: the command ended with exit code 3"});
}

TEST_F(PrinterTargetTest, UnknownPrinterCommandIsSkippedAndCountedInTheMessages) {
  const std::string pdf = folder.host_path("job.pdf");
  ASSERT_TRUE(print_job("pdf:" + pdf, "before\x1b&f0Safter\f"));
  EXPECT_EQ(pdf_page_lines(pdf, 1), std::vector<std::string>{"beforeafter"});
  EXPECT_EQ(print_path::take_printer_messages(),
            std::vector<std::string>{"printer pdf:" + pdf + ": 1 printer command not understood and skipped"});
}

TEST_F(PrinterTargetTest, ReadOnlyFileIsLeftAsItIsAndTheJobFails) {
  folder.write("kept.pdf", "the user's own");
  ::chmod(folder.host_path("kept.pdf").c_str(), 0444);
  EXPECT_FALSE(print_job("pdf:" + folder.host_path("kept.pdf"), "page\f"));
  EXPECT_EQ(folder.read("kept.pdf"), "the user's own");
  const std::vector<std::string> messages = print_path::take_printer_messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("read-only"), std::string::npos) << messages[0];
}

TEST_F(PrinterTargetTest, LasergraphyRefusesPdfFileInAMissingFolder) {
  const std::string setting = "pdf:" + folder.host_path("no/such/screen.pdf");
  ::setenv("DOS_LPT1", setting.c_str(), 1);
  lasergraphy::ResidentState program;
  ::testing::internal::CaptureStderr();
  const int exit_code = lasergraphy::install(program);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::unsetenv("DOS_LPT1");
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(said, "lasergraphy: the printer " + setting + " cannot print: no such folder " +
                      folder.host_path("no/such") + "\n");
}

}  // namespace
}  // namespace page_render::testing
