#include "console/system_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <regex>

#include "console/platform/headless.h"
#include "tests/support/temporary_directory.h"

namespace {

using test_support::TemporaryDirectory;

// Drive D: is a temporary folder and the current directory at start.
class DosFiles : public testing::Test {
 protected:
  DosFiles() : console_(settings_for(folder_)) {}

  static dos::PlatformSettings settings_for(const TemporaryDirectory& folder) {
    dos::PlatformSettings settings;
    settings.drive_directories = {{'C', "/"}, {'D', folder.path()}};
    settings.start_directory = folder.path();
    return settings;
  }

  std::vector<std::string> found_names(std::string_view mask, std::uint8_t attributes = 0) {
    std::vector<std::string> names;
    dos::FoundEntry entry;
    for (int result = dos::find_first(mask, attributes, entry); result == 0; result = dos::find_next(entry)) {
      names.push_back(entry.name);
    }
    return names;
  }

  TemporaryDirectory folder_;
  dos::HeadlessConsole console_;
};

TEST_F(DosFiles, CurrentDirectoryStartsAtTheHostWorkingDirectory) {
  EXPECT_EQ(dos::current_directory(0), "D:\\");
  EXPECT_EQ(dos::current_directory(4), "D:\\");
  EXPECT_EQ(dos::current_directory(3), "C:\\");
  EXPECT_EQ(dos::current_directory(5), "");
}

// The working folder stays on the drive that holds it while its DOS path
// leaves room for a file name; a deeper one is a drive of its own.
TEST(DosStartFolder, StaysOnItsDriveWhileItsDosPathLeavesRoomForAName) {
  const std::vector<std::string> long_names(6, "a folder with a long name");
  const std::vector<std::string> short_names = {"one", "two",   "three", "four", "five",
                                                "six", "seven", "eight", "nine", "ten"};
  struct Case {
    std::vector<std::string> folders;
    std::string current_directory;  // on drive C:, or where it begins
  };
  const std::vector<Case> cases = {
      {{"work", "data"}, "C:\\WORK\\DATA"},
      {{short_names.begin(), short_names.end() - 1}, "C:\\ONE\\TWO\\THREE\\FOUR\\FIVE\\SIX\\SEVEN\\EIGHT\\NINE"},
      {short_names, "D:\\"},
      {{long_names.begin(), long_names.end() - 1}, "C:\\"},  // five 8.3 aliases fit
      {long_names, "D:\\"},
  };
  for (const Case& test : cases) {
    TemporaryDirectory root;
    std::string start = root.path();
    for (const std::string& folder : test.folders) {
      start += "/" + folder;
    }
    std::filesystem::create_directories(start);
    dos::PlatformSettings settings;
    settings.drive_directories = {{'C', root.path()}};
    settings.start_directory = start;
    dos::HeadlessConsole console(settings);
    const std::string current = dos::current_directory(0);
    EXPECT_EQ(current.substr(0, test.current_directory.size()), test.current_directory) << current;
  }
}

TEST_F(DosFiles, ChangeDirectoryFollowsTheDriveRules) {
  std::filesystem::create_directories(folder_.host_path("Data/Sub"));
  EXPECT_EQ(dos::change_directory(""), 0);
  EXPECT_EQ(dos::change_directory("data\\sub"), 0);
  EXPECT_EQ(dos::current_directory(0), "D:\\DATA\\SUB");
  EXPECT_EQ(dos::change_directory(".."), 0);
  EXPECT_EQ(dos::current_directory(0), "D:\\DATA");
  EXPECT_EQ(dos::change_directory("nowhere"), 3);
  EXPECT_EQ(dos::change_directory("Q:\\"), 15);
  EXPECT_EQ(dos::change_directory("C:"), 0);  // the letter alone selects the drive
  EXPECT_EQ(dos::current_directory(0), "C:\\");
  EXPECT_EQ(dos::current_directory(4), "D:\\DATA");
  EXPECT_EQ(dos::change_directory("D:\\"), 0);
  EXPECT_EQ(dos::current_directory(0), "D:\\");
}

TEST_F(DosFiles, HostNamesShowAsShortNamesOrStableAliases) {
  for (const char* name : {"cities.dbf", "README", "a long name.dbf", "a long other.dbf", "Mixed.Txt", ".hidden"}) {
    folder_.write(name, "x");
  }
  std::vector<std::string> names = found_names("*.*");
  ASSERT_EQ(names.size(), 5u);
  const std::regex alias_shape("AL[0-9A-F]{4}~1\\.DBF");
  EXPECT_TRUE(std::regex_match(names[0], alias_shape)) << names[0];
  EXPECT_TRUE(std::regex_match(names[1], alias_shape)) << names[1];
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{"CITIES.DBF", "MIXED.TXT", "README"}));
  EXPECT_EQ(found_names("*.*", dos::attribute::hidden).size(), 6u);
  EXPECT_EQ(found_names("HI*", dos::attribute::hidden).size(), 1u);
  EXPECT_EQ(found_names("*.DBF").size(), 3u);
  EXPECT_EQ(found_names("C?TIES.*"), (std::vector<std::string>{"CITIES.DBF"}));
  EXPECT_EQ(found_names("*"), (std::vector<std::string>{"README"}));
  // Aliases and any case of a name reach the host file.
  for (const std::string& name : names) {
    std::string lower = name;
    for (char& character : lower) {
      character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    EXPECT_TRUE(dos::open_text(lower, "r")) << lower;
  }
  EXPECT_TRUE(dos::open_text("D:\\CITIES.DBF", "r"));
}

// Of host names that differ only in case, the one in capitals keeps the
// DOS name, whichever case the program asks in; a link that leads nowhere
// is an entry like any other.
TEST_F(DosFiles, ANameInCapitalsKeepsItsNameBeforeItsOtherCases) {
  struct Case {
    std::vector<std::string> host_files;  // each holds its own name
    const char* asked;
    const char* reached;
  };
  const Case cases[] = {
      {{"zor.dat"}, "ZOR.DAT", "zor.dat"},
      {{"zor.dat", "ZOR.DAT", "Zor.Dat"}, "zor.dat", "ZOR.DAT"},
      {{"Zor.Dat", "zor.dat"}, "ZOR.DAT", "Zor.Dat"},
      {{"DATA/ZOR.DAT", "data/ZOR.DAT"}, "Data\\zor.dat", "DATA/ZOR.DAT"},
  };
  int folder = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.asked);
    const std::string case_folder = "CASE" + std::to_string(++folder) + "/";
    for (const std::string& host_file : test.host_files) {
      folder_.write(case_folder + host_file, host_file);
    }
    auto stream = dos::open_text(case_folder + test.asked, "r");
    ASSERT_TRUE(stream);
    EXPECT_EQ(dos::read_line(*stream, 80), std::optional<std::string>(test.reached));
  }
  ASSERT_EQ(::symlink("nowhere", folder_.host_path("LINK.TXT").c_str()), 0);
  int result_code = 0;
  EXPECT_EQ(dos::host_path_of("link.txt", result_code), folder_.host_path("LINK.TXT"));
  EXPECT_EQ(result_code, 0);
}

TEST_F(DosFiles, AnAliasStaysWhileOtherNamesComeAndGo) {
  folder_.write("a long other.dbf", "other");
  const std::vector<std::string> alone = found_names("*.DBF");
  ASSERT_EQ(alone.size(), 1u);
  for (const char* name : {"a long name.dbf", "a long aardvark.dbf", "a long zebra.dbf"}) {
    folder_.write(name, "x");
  }
  std::filesystem::remove(folder_.host_path("a long name.dbf"));
  const std::vector<std::string> later = found_names("*.DBF");
  EXPECT_NE(std::find(later.begin(), later.end(), alone[0]), later.end()) << alone[0];
  auto stream = dos::open_text(alone[0], "r");
  ASSERT_TRUE(stream);
  EXPECT_EQ(dos::read_line(*stream, 80), std::optional<std::string>("other"));
}

TEST_F(DosFiles, SearchAttributesSelectDirectoriesAndReportReadOnlyFiles) {
  folder_.write("locked.dbf", "x");
  ::chmod(folder_.host_path("locked.dbf").c_str(), 0444);
  std::filesystem::create_directories(folder_.host_path("subdir"));
  EXPECT_EQ(found_names("*.*"), (std::vector<std::string>{"LOCKED.DBF"}));
  EXPECT_EQ(found_names("*.*", dos::attribute::directory), (std::vector<std::string>{"LOCKED.DBF", "SUBDIR"}));
  dos::FoundEntry entry;
  ASSERT_EQ(dos::find_first("*.DBF", 0, entry), 0);
  EXPECT_EQ(entry.attributes & dos::attribute::read_only, dos::attribute::read_only);
  EXPECT_EQ(entry.size, 1u);
  EXPECT_EQ(dos::find_next(entry), 18);
  EXPECT_EQ(dos::find_first("NOWHERE\\*.*", 0, entry), 3);
  EXPECT_EQ(dos::find_first("*.XYZ", 0, entry), 18);
}

TEST_F(DosFiles, TextStreamsTranslateLineEndsAndStopAtControlZ) {
  folder_.write("lines.txt", "first\r\nsec\rond\r\n\r\nlast\x1aignored");
  auto stream = dos::open_text("LINES.TXT", "r");
  ASSERT_TRUE(stream);
  EXPECT_EQ(dos::read_line(*stream, 50), "first\n");
  EXPECT_EQ(dos::read_line(*stream, 4), "sec");  // at most limit - 1 characters
  EXPECT_EQ(dos::read_line(*stream, 50), "ond\n");
  EXPECT_EQ(dos::read_line(*stream, 50), "\n");
  EXPECT_EQ(dos::read_line(*stream, 50), "last");
  EXPECT_EQ(dos::read_line(*stream, 50), std::nullopt);
  EXPECT_EQ(dos::close(stream), 0);

  auto output = dos::open_text("new.txt", "w");
  ASSERT_TRUE(output);
  dos::print(*output, "%s %d\n", "one", 1);
  dos::write_text(*output, "two\r");
  EXPECT_EQ(dos::close(output), 0);
  EXPECT_EQ(folder_.read("new.txt"), "one 1\r\ntwo\r");
  EXPECT_FALSE(dos::open_text("missing.txt", "r"));
}

// Input is read in blocks of 64 KB: a line end, a number or the Ctrl-Z that
// falls on a block's edge reads as anywhere else.
TEST_F(DosFiles, TextStreamsReadAcrossTheirInputBlocks) {
  constexpr std::size_t block = 64 * 1024;
  const std::string filler(block - 3, 'x');
  folder_.write("cr.txt", filler + "ab\r\ncd\r\n");                     // CR last in the block, LF first in the next
  folder_.write("number.txt", filler + "\r\n12345\r\n");                // the number across the edge
  folder_.write("end.txt", std::string(block, 'x') + "\x1a\r\nafter");  // Ctrl-Z first in the next block
  auto cr = dos::open_text("CR.TXT", "r");
  EXPECT_EQ(dos::read_line(*cr, block + 10), filler + "ab\n");
  EXPECT_EQ(dos::read_line(*cr, 50), "cd\n");
  EXPECT_EQ(dos::read_line(*cr, 50), std::nullopt);
  auto number = dos::open_text("NUMBER.TXT", "r");
  EXPECT_EQ(dos::read_line(*number, block + 10), filler + "\n");
  int value = 0;
  EXPECT_EQ(dos::scan(*number, "%d\n", value), 1);
  EXPECT_EQ(value, 12345);
  EXPECT_EQ(dos::scan(*number, "%d\n", value), -1);
  auto end = dos::open_text("END.TXT", "r");
  EXPECT_EQ(dos::read_line(*end, block + 10), std::string(block, 'x'));
  EXPECT_EQ(dos::read_line(*end, 50), std::nullopt);
  EXPECT_EQ(dos::scan(*end, "%d\n", value), -1);
}

TEST_F(DosFiles, ScanReadsNumbersAndSkipsTheBlanksAfterThem) {
  folder_.write("numbers.txt", "  12\r\n\r\n  -7 +3\t\r\n   NAME\r\n x");
  auto stream = dos::open_text("numbers.txt", "r");
  int value = 99;
  EXPECT_EQ(dos::scan(*stream, "%d\n", value), 1);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(dos::scan(*stream, "%d\n", value), 1);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(dos::scan(*stream, "%d\n", value), 1);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(dos::read_line(*stream, 50), "NAME\n");  // the blanks before it were skipped
  EXPECT_EQ(dos::scan(*stream, "%d\n", value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(dos::read_line(*stream, 50), "x");
  EXPECT_EQ(dos::scan(*stream, "%d\n", value), -1);
}

// A number that lies inside the block is read at once, anything else byte
// by byte: both ways must give the same numbers and leave the stream at the
// same place, whatever falls on the 64 KB edge of the input blocks.
TEST_F(DosFiles, ScanReadsTheSameAtTheBlocksEdgeAsInsideIt) {
  // A line read first brings in the first block, so that the scans find
  // their bytes read already, as all but the first scan of a file do.
  constexpr std::string_view first_line = "first\r\n";
  // Blanks, then `before`, which ends at the block's edge; `after` begins
  // the next block.
  const auto at_block_edge = [&](std::string_view before, std::string_view after) {
    constexpr std::size_t block = 64 * 1024;
    return std::string(block - first_line.size() - before.size(), ' ') + std::string(before) + std::string(after);
  };
  const std::string control_z = "\x1a";
  struct Scanned {
    int result = 0;
    int value = 0;
  };
  struct Case {
    std::string text;  // after the first line
    const char* format = "%d\n";
    std::vector<Scanned> scans;       // in turn; a scan that converts nothing leaves the value
    std::optional<std::string> rest;  // the line read after them
  };
  const std::vector<Case> cases = {
      {"12\r\n34\r\n", "%d\n", {{1, 12}, {1, 34}, {-1, 34}}, std::nullopt},
      {"1\r2\r\n3", "%d\n", {{1, 12}}, "3"},
      {"-\r5 x", "%d\n", {{1, -5}}, "x"},
      {"-\r\nx", "%d\n", {{0, -99}}, "\n"},  // the sign is taken
      {"-", "%d\n", {{0, -99}, {-1, -99}}, std::nullopt},
      {" - 5 x", "%d\n", {{0, -99}, {1, 5}}, "x"},
      {"+5\r\nx", "%d\n", {{1, 5}, {0, 5}}, "x"},
      {"Akron, OH\r\n", "%d\n", {{0, -99}}, "Akron, OH\n"},
      {"99999999999999999999\r\n-2147483648 2147483647\r\nx", "%d\n", {{1, INT_MAX}, {1, -INT_MAX}, {1, INT_MAX}}, "x"},
      {"42" + control_z + "17", "%d\n", {{1, 42}, {-1, 42}}, std::nullopt},
      {" \t\r\n\v\f ", "%d\n", {{-1, -99}}, std::nullopt},
      {"12\r\n  x", "%d", {{1, 12}}, "\n"},
      {"5 -6\t7\r\n", "%d", {{1, 5}, {1, -6}, {1, 7}}, "\n"},
      {at_block_edge("12", "34\r\n"), "%d\n", {{1, 1234}, {-1, 1234}}, std::nullopt},
      {at_block_edge("1\r", "2\r\n"), "%d\n", {{1, 12}}, std::nullopt},
      {at_block_edge("-", "5\r\n"), "%d\n", {{1, -5}}, std::nullopt},
      {at_block_edge("-", "\r\n5"), "%d\n", {{0, -99}}, "\n"},
      {at_block_edge("5", "\r\n6\r\n"), "%d\n", {{1, 5}, {1, 6}}, std::nullopt},
      {at_block_edge("5\r", "\n6\r\n"), "%d\n", {{1, 5}, {1, 6}}, std::nullopt},
      {at_block_edge("5\r\n", "  x"), "%d\n", {{1, 5}}, "x"},
      {at_block_edge("7", control_z + "8"), "%d\n", {{1, 7}, {-1, 7}}, std::nullopt},
      {at_block_edge("  ", "\r\n"), "%d\n", {{-1, -99}}, std::nullopt},
      {at_block_edge("12", "3 4\r\n"), "%d", {{1, 123}, {1, 4}}, "\n"},
      {at_block_edge("12", "\r\nx"), "%d", {{1, 12}}, "\n"},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE("case " + std::to_string(index));
    const Case& test = cases[index];
    folder_.write("numbers.txt", std::string(first_line) + test.text);
    auto stream = dos::open_text("NUMBERS.TXT", "r");
    ASSERT_TRUE(stream);
    EXPECT_EQ(dos::read_line(*stream, 50), "first\n");
    int value = -99;
    for (const Scanned& expected : test.scans) {
      const int result = dos::scan(*stream, test.format, value);
      EXPECT_EQ(result, expected.result);
      EXPECT_EQ(value, expected.value);
    }
    EXPECT_EQ(dos::read_line(*stream, 50), test.rest);
    EXPECT_EQ(dos::close(stream), 0);
  }
}

TEST_F(DosFiles, ByteFilesReadSeekAndWriteWithResultNumbers) {
  folder_.write("table.dbf", std::string("0123456789"));
  int result = -1;
  dos::ByteFileHandle file = dos::open_file("TABLE.DBF", result);
  ASSERT_EQ(result, 0);
  char buffer[8] = {};
  int count = 0;
  EXPECT_EQ(dos::seek(*file, 6), 0);
  EXPECT_EQ(dos::read_block(*file, buffer, 8, count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(dos::seek(*file, 2), 0);
  EXPECT_EQ(dos::read_block(*file, buffer, 2, count), 0);
  EXPECT_EQ(std::string(buffer, 2), "23");
  EXPECT_EQ(dos::close(file), 0);

  dos::ByteFileHandle output = dos::create_file("OUT.PRN", result);
  ASSERT_EQ(result, 0);
  std::string large(100000, 'L');
  EXPECT_EQ(dos::write_block(*output, "\x00\x1a\r\n", 4), 0);
  EXPECT_EQ(dos::write_block(*output, large.data(), static_cast<int>(large.size())), 0);
  EXPECT_EQ(dos::write_block(*output, "end", 3), 0);
  EXPECT_EQ(dos::close(output), 0);
  EXPECT_EQ(folder_.read("OUT.PRN"), std::string("\x00\x1a\r\n", 4) + large + "end");
}

// Space reserved for more than is written leaves the file as written and
// goes back to the disk when the file is closed.
TEST_F(DosFiles, ReservedSpaceChangesNothingAndWhatIsNotWrittenGoesBack) {
  int result = -1;
  dos::ByteFileHandle output = dos::create_file("OUT.PRN", result);
  ASSERT_EQ(result, 0);
  constexpr std::uint64_t reserved = 8 << 20;
  dos::reserve_space(*output, reserved);
  EXPECT_EQ(dos::file_size(*output), 0u);
  EXPECT_EQ(dos::write_block(*output, "written", 7), 0);
  EXPECT_EQ(dos::close(output), 0);
  EXPECT_EQ(folder_.read("OUT.PRN"), "written");
  struct stat status {};
  ASSERT_EQ(::stat((folder_.path() + "/OUT.PRN").c_str(), &status), 0);
  EXPECT_LT(static_cast<std::uint64_t>(status.st_blocks) * 512, reserved / 2);
}

TEST_F(DosFiles, HostErrorsBecomeDosResultNumbers) {
  folder_.write("locked.dbf", "x");
  ::chmod(folder_.host_path("locked.dbf").c_str(), 0444);
  struct Case {
    std::string_view name;
    int expected;
  };
  for (Case error_case : {Case{"missing.dbf", 2}, Case{"nowhere\\x.dbf", 3}, Case{"Q:\\x.dbf", 15}}) {
    int result = -1;
    EXPECT_FALSE(dos::open_file(error_case.name, result));
    EXPECT_EQ(result, error_case.expected) << error_case.name;
  }
  int result = -1;
  EXPECT_FALSE(dos::open_file("locked.dbf", result));
  EXPECT_EQ(result, 5);
}

// A folder is no file, and a file without write permission bits is not
// written, for the superuser either: every open refuses with access denied
// and leaves the entry as it was.
TEST_F(DosFiles, FoldersAndReadOnlyFilesDoNotOpenAsFiles) {
  std::filesystem::create_directory(folder_.host_path("ZOR.DAT"));
  folder_.write("LOCKED.TXT", "kept\r\n");
  ::chmod(folder_.host_path("LOCKED.TXT").c_str(), 0444);
  struct Case {
    std::string_view name;
    std::string_view text_mode;
  };
  for (Case refused : {Case{"ZOR.DAT", "r"}, Case{"ZOR.DAT", "w"}, Case{"LOCKED.TXT", "w"}}) {
    int result = -1;
    EXPECT_FALSE(dos::open_text(refused.name, refused.text_mode, result)) << refused.name << " " << refused.text_mode;
    EXPECT_EQ(result, 5) << refused.name << " " << refused.text_mode;
  }
  for (std::string_view name : {"ZOR.DAT", "LOCKED.TXT"}) {
    int result = -1;
    EXPECT_FALSE(dos::open_file(name, result));
    EXPECT_EQ(result, 5) << name;
    result = -1;
    EXPECT_FALSE(dos::create_file(name, result));
    EXPECT_EQ(result, 5) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_.host_path("ZOR.DAT")));
  EXPECT_EQ(folder_.read("LOCKED.TXT"), "kept\r\n");
  int result = -1;
  EXPECT_FALSE(dos::open_text("MISSING.TXT", "r", result));
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(dos::open_text("LOCKED.TXT", "r", result));
  EXPECT_EQ(result, 0);
}

// A FIFO or a device under a data file's name is no file to read: the
// open neither waits for a writer nor reads the device. A FIFO that nobody
// reads does not hold a write open either.
TEST_F(DosFiles, OnlyARegularFileOpensForReading) {
  ASSERT_EQ(::mkfifo(folder_.host_path("ZOR.DAT").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder_.host_path("KALMO.DAT"));
  for (std::string_view name : {"ZOR.DAT", "KALMO.DAT"}) {
    int result = -1;
    EXPECT_FALSE(dos::open_text(name, "r", result)) << name;
    EXPECT_EQ(result, 5) << name;
  }
  int result = -1;
  EXPECT_FALSE(dos::open_text("ZOR.DAT", "w", result));
  EXPECT_EQ(result, 5);
  EXPECT_EQ(std::filesystem::status(folder_.host_path("ZOR.DAT")).type(), std::filesystem::file_type::fifo);
}

TEST_F(DosFiles, AWriteThatCannotCompleteIsDiskWriteError) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  dos::PlatformSettings settings;
  settings.drive_directories = {{'C', "/"}};
  settings.start_directory = "/dev";
  dos::HeadlessConsole console(settings);
  int result = -1;
  dos::ByteFileHandle full = dos::open_file("FULL", result);
  ASSERT_EQ(result, 0);
  std::string block(100000, 'x');
  int first = dos::write_block(*full, block.data(), static_cast<int>(block.size()));
  EXPECT_EQ(first, 101);
  auto stream = dos::open_text("C:\\DEV\\FULL", "w");
  ASSERT_TRUE(stream);
  dos::write_text(*stream, "text\n");
  EXPECT_EQ(dos::close(stream), 101);
}

TEST_F(DosFiles, RenameReplacesTheTargetAndDeleteRemoves) {
  folder_.write("KALMO.DAT", "old");
  folder_.write("KALMO.NEW", "new");
  EXPECT_EQ(dos::rename_file("KALMO.NEW", "KALMO.DAT"), 0);
  EXPECT_EQ(folder_.read("KALMO.DAT"), "new");
  EXPECT_EQ(dos::delete_file("kalmo.dat"), 0);
  EXPECT_EQ(dos::delete_file("kalmo.dat"), 2);
}

TEST(DosMemory, BlocksCountAgainstTheBudgetUntilFreed) {
  dos::PlatformSettings settings;
  settings.memory_bytes = 1000;
  dos::HeadlessConsole console(settings);
  EXPECT_EQ(dos::largest_free_block(), 1000u);
  dos::MemoryBlock first = dos::allocate(500);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.size(), 500u);
  EXPECT_EQ(dos::largest_free_block(), 1000u - 512u);  // blocks take whole 16-byte paragraphs
  EXPECT_FALSE(dos::allocate(600));
  dos::free(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(dos::largest_free_block(), 1000u);
  {
    dos::MemoryBlock scoped = dos::allocate(1000 - 8);  // 992 bytes, 62 paragraphs
    EXPECT_TRUE(scoped);
    EXPECT_EQ(dos::largest_free_block(), 8u);
  }
  EXPECT_EQ(dos::largest_free_block(), 1000u);
}

TEST(DosProgram, EnvironmentGivesValuesOrEmpty) {
  dos::HeadlessConsole console;
  ::setenv("DOS_TEST_COUNTRY", "049", 1);
  EXPECT_EQ(dos::environment("DOS_TEST_COUNTRY"), "049");
  EXPECT_EQ(dos::environment("DOS_TEST_UNSET_VARIABLE"), "");
}

}  // namespace
