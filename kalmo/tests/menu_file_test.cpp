#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kalmo/menu_file.h"
#include "kalmo/tests/kalmo_test_support.h"

namespace kalmo_test {
namespace {

using MenuFile = KalmoTest;

TEST_F(MenuFile, FirstStartCreatesTheDefaultFile) {
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::create_menu_file_if_missing();
    kalmo::load_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(row(1), "Now creating KALMO.DAT");
  EXPECT_EQ(row(2), "Now reading KALMO.DAT");
  const std::string bytes = read_file("KALMO.DAT");
  EXPECT_EQ(bytes.size(), 8757u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), menu_file_lines);
  EXPECT_EQ(bytes, dos_text(default_menu_lines()));
  EXPECT_EQ(bytes.substr(0, 41), "Kalmo version 2.12 \r\nProg Name \r\nSTART \r\n");
  EXPECT_FALSE(file_exists(kalmo::replacement_file_name));

  EXPECT_EQ(state.menu_title.text(), "Kalmo version 2.12 \n");
  for (const kalmo::MenuEntry* entry : state.menu_entries) {
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name().text(), "Prog Name \n");
    EXPECT_EQ(entry->command_line(1).text(), "START \n");
    EXPECT_EQ(entry->command_line(9).text(), "line9 \n");
  }
}

TEST_F(MenuFile, AnExistingFileIsReadWithoutAnyCheck) {
  std::vector<std::string> lines = numbered_menu_lines();
  lines[0] = "not a version line";
  write_file("KALMO.DAT", dos_text(lines));
  kalmo::KalmoState state;
  console->run([&] {
    kalmo::create_menu_file_if_missing();
    kalmo::load_menu_file(state);
  });

  EXPECT_EQ(row(1), "Now reading KALMO.DAT");
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(lines));
  EXPECT_EQ(state.menu_title.text(), "not a version line\n");
  EXPECT_EQ(state.menu_entries[53]->name().text(), "Name 53\n");
  EXPECT_EQ(state.menu_entries[103]->command_line(9).text(), "cmd 103.9\n");
}

TEST_F(MenuFile, ALongLineFillsOneFieldAndTheRestMovesOn) {
  std::vector<std::string> lines = numbered_menu_lines();
  const std::string long_name = std::string(69, 'N') + "tail75";
  lines[1] = long_name;
  write_file("KALMO.DAT", dos_text(lines));
  kalmo::KalmoState state;
  console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::save_menu_file(state);
  });

  const kalmo::MenuEntry& first = *state.menu_entries[0];
  EXPECT_EQ(first.name().text(), std::string(69, 'N'));
  EXPECT_EQ(first.command_line(1).text(), "tail75\n");
  EXPECT_EQ(first.command_line(2).text(), "cmd 0.1\n");
  EXPECT_EQ(state.menu_entries[1]->name().text(), "cmd 0.9\n");
  EXPECT_EQ(state.menu_entries[103]->command_line(9).text(), "cmd 103.8\n");
  // The split line is written back whole; the last line was never read.
  lines.pop_back();
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(lines));
}

TEST_F(MenuFile, LinesOf68And69CharactersSitOnEitherSideOfTheSplit) {
  std::vector<std::string> lines = default_menu_lines();
  lines[1] = std::string(68, 'a');
  lines[2] = std::string(69, 'b');
  write_file("KALMO.DAT", dos_text(lines));
  kalmo::KalmoState state;
  console->run([&] { kalmo::load_menu_file(state); });

  const kalmo::MenuEntry& first = *state.menu_entries[0];
  EXPECT_EQ(first.name().text(), std::string(68, 'a') + "\n");
  EXPECT_EQ(first.command_line(1).text(), std::string(69, 'b'));
  EXPECT_EQ(first.command_line(2).text(), "\n");
  EXPECT_EQ(first.command_line(3).text(), "line2 \n");
}

TEST_F(MenuFile, AShortFileLoadsWithEmptyFieldsForWhatIsMissing) {
  write_file("KALMO.DAT", "Short menu\r\nFirst\r\ngo first\r\n");
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(state.menu_title.text(), "Short menu\n");
  EXPECT_EQ(state.menu_entries[0]->name().text(), "First\n");
  EXPECT_EQ(state.menu_entries[0]->command_line(1).text(), "go first\n");
  EXPECT_EQ(state.menu_entries[0]->command_line(2).text(), "");
  EXPECT_EQ(state.menu_entries[103]->name().text(), "");
  EXPECT_EQ(read_file("KALMO.DAT"), "Short menu\r\nFirst\r\ngo first\r\n");
}

TEST_F(MenuFile, AnEmptyFileLoadsAsAnEmptyMenu) {
  write_file("KALMO.DAT", "");
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] { kalmo::load_menu_file(state); });

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(state.menu_title.text(), "");
  EXPECT_EQ(state.menu_entries[0]->name().text(), "");
}

TEST_F(MenuFile, LinesAfterThe1041stAreIgnoredAndLeftOutOfTheNextSave) {
  const std::vector<std::string> lines = numbered_menu_lines();
  std::vector<std::string> longer = lines;
  longer.push_back("one line too many");
  write_file("KALMO.DAT", dos_text(longer));
  kalmo::KalmoState state;
  console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(lines));
}

TEST_F(MenuFile, SavingWithoutEditsReproducesAWellFormedFile) {
  std::vector<std::string> lines = numbered_menu_lines();
  lines[5] = "";
  lines[17] = std::string(68, 'x');
  lines[40] = "  leading and trailing blanks  ";
  const std::string bytes = dos_text(lines);
  write_file("KALMO.DAT", bytes);
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(row(1), "Now reading KALMO.DAT");
  EXPECT_EQ(row(2), "Now updating KALMO.DAT");
  EXPECT_EQ(read_file("KALMO.DAT"), bytes);
  EXPECT_FALSE(file_exists(kalmo::replacement_file_name));
}

TEST_F(MenuFile, BareLineFeedsAndStrayCarriageReturnsAreReadAsDosTextIs) {
  write_file("KALMO.DAT",
             "Title\nNa\rme\r\nline\x1a"
             "after the end mark\r\n");
  kalmo::KalmoState state;
  console->run([&] { kalmo::load_menu_file(state); });

  EXPECT_EQ(state.menu_title.text(), "Title\n");
  EXPECT_EQ(state.menu_entries[0]->name().text(), "Name\n");
  EXPECT_EQ(state.menu_entries[0]->command_line(1).text(), "line");
  EXPECT_EQ(state.menu_entries[0]->command_line(2).text(), "");
}

TEST_F(MenuFile, AFileThatCannotBeCreatedEndsTheProgram) {
  make_full_disk_file(kalmo::replacement_file_name);
  dos::ProgramEnd end = console->run([] { kalmo::create_menu_file_if_missing(); });

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(1), "Now creating KALMO.DAT");
  EXPECT_EQ(row(2), "Not able to create KALMO.DAT");
  // No half-written menu is left for the next start to load.
  EXPECT_FALSE(file_exists("KALMO.DAT"));
  EXPECT_FALSE(file_exists(kalmo::replacement_file_name));
}

TEST_F(MenuFile, AMissingFileDoesNotOpenForLoading) {
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] { kalmo::load_menu_file(state); });

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(1), "Now reading KALMO.DAT");
  EXPECT_EQ(row(2), "File KALMO.DAT does not open");
}

TEST_F(MenuFile, NoHeapSpaceStopsTheLoadingAfterTheEntriesThatFit) {
  write_file("KALMO.DAT", dos_text(numbered_menu_lines()));
  dos::PlatformSettings small_memory = settings();
  small_memory.memory_bytes = 10 * 700;
  restart_console(small_memory);
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] { kalmo::load_menu_file(state); });

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(2), "No heap space for the dynamic arrary");
  EXPECT_EQ(state.menu_entries[0]->name().text(), "Name 0\n");
  EXPECT_EQ(state.menu_entries[103], nullptr);
}

// A save writes the new menu beside the old one first, so neither a failed
// write nor a file that will not open can damage the menu on disk.
struct FailedSaveCase {
  const char* name;
  void (*break_replacement_file)(const KalmoTest& test);
  const char* message;
};

class FailedSave : public KalmoTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, LeavesTheEarlierMenuWhole) {
  const std::string earlier = dos_text(numbered_menu_lines());
  write_file("KALMO.DAT", earlier);
  GetParam().break_replacement_file(*this);
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::load_menu_file(state);
    state.menu_title.assign("Changed title\n");
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(2), "Now updating KALMO.DAT");
  EXPECT_EQ(row(3), GetParam().message);
  EXPECT_EQ(read_file("KALMO.DAT"), earlier);
}

INSTANTIATE_TEST_SUITE_P(
    MenuFile, FailedSave,
    ::testing::Values(
        FailedSaveCase{"DiskFull",
                       [](const KalmoTest& test) { test.make_full_disk_file(kalmo::replacement_file_name); },
                       "Not able to update KALMO.DAT"},
        FailedSaveCase{"DoesNotOpen",
                       [](const KalmoTest& test) {
                         std::filesystem::create_directory(test.path_of(kalmo::replacement_file_name));
                       },
                       "File KALMO.DAT does not open"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuFile, ASaveReplacesAFileWhoseNameDiffersInCase) {
  write_file("kalmo.dat", dos_text(default_menu_lines()));
  kalmo::KalmoState state;
  console->run([&] {
    kalmo::load_menu_file(state);
    state.menu_title.assign("New\n");
    kalmo::save_menu_file(state);
  });

  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(item.path().filename().string());
  }
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(read_file(names[0]).substr(0, 5), "New\r\n");
}

}  // namespace
}  // namespace kalmo_test
