#include "kalmo/menu_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
  EXPECT_EQ(folder_names(), std::vector<std::string>{"KALMO.DAT"});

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

TEST_F(MenuFile, AShortFileLoadsWithEmptyLinesForWhatIsMissingAndSavesThemAll) {
  const std::vector<std::string> short_lines = short_menu_lines();
  write_file("KALMO.DAT", dos_text(short_lines));
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::load_menu_file(state);
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(state.menu_title.text(), "Short menu\n");
  EXPECT_EQ(state.menu_entries[1]->name().text(), "Second\n");
  EXPECT_EQ(state.menu_entries[1]->command_line(9).text(), "second 9\n");
  EXPECT_EQ(state.menu_entries[2]->name().text(), "\n");
  EXPECT_EQ(state.menu_entries[103]->command_line(9).text(), "\n");
  std::vector<std::string> saved = short_lines;
  saved.resize(menu_file_lines);
  EXPECT_EQ(read_file("KALMO.DAT"), dos_text(saved));
}

TEST_F(MenuFile, AnEmptyFileLoadsAsAMenuOfEmptyLines) {
  write_file("KALMO.DAT", "");
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] { kalmo::load_menu_file(state); });

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(state.menu_title.text(), "\n");
  EXPECT_EQ(state.menu_entries[0]->name().text(), "\n");
}

// The last line of a file may lack its line end; it ends in an LF all the
// same, unless it fills its field, where it is split as any long line is.
TEST_F(MenuFile, ALastLineWithoutItsLineEndGetsOne) {
  struct Case {
    std::string last_line;
    std::string name;
    std::string command_line_1;
  };
  const Case cases[] = {
      {"no line end", "no line end\n", "\n"},
      {std::string(68, 'a'), std::string(68, 'a') + "\n", "\n"},
      {std::string(69, 'b'), std::string(69, 'b'), "\n"},
      {std::string(70, 'c'), std::string(69, 'c'), "c\n"},
  };
  for (const Case& one : cases) {
    restart_console();
    write_file("KALMO.DAT", "Title\r\n" + one.last_line);
    kalmo::KalmoState state;
    console->run([&] { kalmo::load_menu_file(state); });
    EXPECT_EQ(state.menu_entries[0]->name().text(), one.name) << one.last_line;
    EXPECT_EQ(state.menu_entries[0]->command_line(1).text(), one.command_line_1) << one.last_line;
    EXPECT_EQ(state.menu_entries[0]->command_line(2).text(), "\n") << one.last_line;
  }
}

// A zero byte ends a field's text: the field then ends its line there, so
// that a save and a new start find every entry where it was.
TEST_F(MenuFile, AZeroByteEndsTheLineOfItsField) {
  struct Case {
    std::string name_line;
    std::string name;
    std::string command_line_1;
  };
  const Case cases[] = {
      {std::string("Na\0me", 5), "Na\n", "cmd 0.1\n"},
      {std::string("\0", 1), "\n", "cmd 0.1\n"},
      {"ab" + std::string(1, '\0') + std::string(70, 'c'), "ab\n", "cccc\n"},
  };
  for (const Case& one : cases) {
    restart_console();
    std::vector<std::string> lines = numbered_menu_lines();
    lines[1] = one.name_line;
    write_file("KALMO.DAT", dos_text(lines));
    kalmo::KalmoState state;
    console->run([&] {
      kalmo::load_menu_file(state);
      kalmo::save_menu_file(state);
    });
    EXPECT_EQ(state.menu_entries[0]->name().text(), one.name);
    EXPECT_EQ(state.menu_entries[0]->command_line(1).text(), one.command_line_1);

    kalmo::KalmoState reloaded;
    console->run([&] { kalmo::load_menu_file(reloaded); });
    for (int entry = 0; entry < kalmo::menu_entry_count; ++entry) {
      for (int field = 0; field < kalmo::entry_field_count; ++field) {
        ASSERT_EQ(reloaded.menu_entries[entry]->fields[field].text(), state.menu_entries[entry]->fields[field].text())
            << "entry " << entry << " field " << field;
      }
    }
  }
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
  EXPECT_EQ(folder_names(), std::vector<std::string>{"KALMO.DAT"});
}

TEST_F(MenuFile, BareLineFeedsAndStrayCarriageReturnsAreReadAsDosTextIs) {
  write_file("KALMO.DAT",
             "Title\nNa\rme\r\nline\x1a"
             "after the end mark\r\n");
  kalmo::KalmoState state;
  console->run([&] { kalmo::load_menu_file(state); });

  EXPECT_EQ(state.menu_title.text(), "Title\n");
  EXPECT_EQ(state.menu_entries[0]->name().text(), "Name\n");
  EXPECT_EQ(state.menu_entries[0]->command_line(1).text(), "line\n");
  EXPECT_EQ(state.menu_entries[0]->command_line(2).text(), "\n");
}

TEST_F(MenuFile, AFileThatCannotBeCreatedEndsTheProgram) {
  dos::ProgramEnd end;
  {
    FullDisk full_disk(4096);
    end = console->run([] { kalmo::create_menu_file_if_missing(); });
  }

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(1), "Now creating KALMO.DAT");
  EXPECT_EQ(row(2), "Not able to create KALMO.DAT");
  // No half-written menu is left for the next start to load.
  EXPECT_EQ(folder_names(), std::vector<std::string>{});
}

// Only a file that is not there gets the default menu: one that is there
// but does not open stays the user's, and the program says why it stops.
struct UnopenedFileCase {
  const char* name;
  void (*make_unopened_file)(const KalmoTest& test);
  bool needs_ordinary_user;
};

class UnopenedFile : public KalmoTest, public ::testing::WithParamInterface<UnopenedFileCase> {};

TEST_P(UnopenedFile, EndsTheProgramAndIsNeverReplaced) {
  if (GetParam().needs_ordinary_user && ::geteuid() == 0) {
    GTEST_SKIP() << "the superuser reads every file";
  }
  GetParam().make_unopened_file(*this);
  const auto status_before = std::filesystem::symlink_status(path_of("KALMO.DAT"));
  dos::ProgramEnd end = run_menu();

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(1), "Now reading KALMO.DAT");
  EXPECT_EQ(row(2), "File KALMO.DAT does not open");
  EXPECT_EQ(row(3), "DOS error 5: access denied");
  EXPECT_EQ(folder_names(), std::vector<std::string>{"KALMO.DAT"});
  const auto status_after = std::filesystem::symlink_status(path_of("KALMO.DAT"));
  EXPECT_EQ(status_after.type(), status_before.type());
  EXPECT_EQ(status_after.permissions(), status_before.permissions());
}

INSTANTIATE_TEST_SUITE_P(
    MenuFile, UnopenedFile,
    ::testing::Values(UnopenedFileCase{"AFolder",
                                       [](const KalmoTest& test) {
                                         std::filesystem::create_directory(test.path_of("KALMO.DAT"));
                                       },
                                       false},
                      UnopenedFileCase{"NoReadPermission",
                                       [](const KalmoTest& test) {
                                         test.write_file("KALMO.DAT", dos_text(numbered_menu_lines()));
                                         ::chmod(test.path_of("KALMO.DAT").c_str(), 0200);
                                       },
                                       true}),
    [](const ::testing::TestParamInfo<UnopenedFileCase>& info) { return std::string(info.param.name); });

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

// A failed save changes nothing: the earlier menu, its permission bits and
// the folder stay as they were, with no temporary file left behind.
struct FailedSaveCase {
  const char* name;
  std::filesystem::perms permissions;
  std::size_t disk_bytes;  // 0: no limit
  const char* message;
  const char* reason;
};

class FailedSave : public KalmoTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, LeavesTheEarlierMenuWhole) {
  const std::string earlier = dos_text(numbered_menu_lines());
  write_file("KALMO.DAT", earlier);
  std::filesystem::permissions(path_of("KALMO.DAT"), GetParam().permissions);
  kalmo::KalmoState state;
  dos::ProgramEnd end;
  {
    std::optional<FullDisk> full_disk;
    if (GetParam().disk_bytes != 0) {
      full_disk.emplace(GetParam().disk_bytes);
    }
    end = console->run([&] {
      kalmo::load_menu_file(state);
      state.menu_title.assign("Changed title\n");
      kalmo::save_menu_file(state);
    });
  }

  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(row(2), "Now updating KALMO.DAT");
  EXPECT_EQ(row(3), GetParam().message);
  EXPECT_EQ(row(4), GetParam().reason);
  EXPECT_EQ(read_file("KALMO.DAT"), earlier);
  EXPECT_EQ(std::filesystem::status(path_of("KALMO.DAT")).permissions(), GetParam().permissions);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"KALMO.DAT"});
}

using std::filesystem::perms;
INSTANTIATE_TEST_SUITE_P(
    MenuFile, FailedSave,
    ::testing::Values(FailedSaveCase{"DiskFull", perms::owner_read | perms::owner_write, 4096,
                                     "Not able to update KALMO.DAT", ""},
                      // Read-only by its permission bits, for the superuser as well.
                      FailedSaveCase{"ReadOnlyFile", perms::owner_read | perms::group_read | perms::others_read, 0,
                                     "File KALMO.DAT does not open", "DOS error 5: access denied"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuFile, ASaveThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  std::filesystem::create_directory(path_of("menus"));
  write_file("menus/real.dat", dos_text(numbered_menu_lines()));
  std::filesystem::create_symlink("menus/real.dat", path_of("KALMO.DAT"));
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::load_menu_file(state);
    state.menu_title.assign("Through the link\n");
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 0);
  ASSERT_TRUE(std::filesystem::is_symlink(path_of("KALMO.DAT")));
  EXPECT_EQ(std::filesystem::read_symlink(path_of("KALMO.DAT")), "menus/real.dat");
  std::vector<std::string> expected = numbered_menu_lines();
  expected[0] = "Through the link";
  EXPECT_EQ(read_file("menus/real.dat"), dos_text(expected));
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"KALMO.DAT", "menus"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path_of("menus")), {}), 1);
}

// The owner is kept where the user may set it: the superuser keeps another
// user's file in that user's hands.
TEST_F(MenuFile, ASaveKeepsThePermissionBitsAndTheOwner) {
  write_file("KALMO.DAT", dos_text(numbered_menu_lines()));
  ::chmod(path_of("KALMO.DAT").c_str(), 0604);
  constexpr uid_t other_user = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path_of("KALMO.DAT").c_str(), other_user, other_user), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path_of("KALMO.DAT").c_str(), &before), 0);
  kalmo::KalmoState state;
  dos::ProgramEnd end = console->run([&] {
    kalmo::load_menu_file(state);
    state.menu_title.assign("Kept\n");
    kalmo::save_menu_file(state);
  });

  EXPECT_EQ(end.exit_code, 0);
  struct stat after {};
  ASSERT_EQ(::stat(path_of("KALMO.DAT").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the save writes a new file";
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(read_file("KALMO.DAT").substr(0, 6), "Kept\r\n");
}

TEST_F(MenuFile, ASaveReplacesAFileWhoseNameDiffersInCase) {
  write_file("kalmo.dat", dos_text(default_menu_lines()));
  kalmo::KalmoState state;
  console->run([&] {
    kalmo::load_menu_file(state);
    state.menu_title.assign("New\n");
    kalmo::save_menu_file(state);
  });

  const std::vector<std::string> names = folder_names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(read_file(names[0]).substr(0, 5), "New\r\n");
}

}  // namespace
}  // namespace kalmo_test
