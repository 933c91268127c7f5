/*
 * Checks the reader of compiled terminfo entries from three sides. CompiledEntry turns a set of
 * sample capabilities into the bytes of an entry, which the tests parse whole, cut short or
 * damaged. Every description on the machine that the terminfo library loads is then read again and
 * compared with the library's result. The search tests write sample entries to a temporary folder
 * and point TERMINFO at it, which must happen before the reader runs and be undone afterwards, as
 * the whole process shares the environment.
 */
#include "console/screen/terminfo_description.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/tests/installed_terminal_types.h"
#include "tests/support/temporary_directory.h"

namespace {

using dos::has_flag;
using dos::number_of;
using dos::parse_terminfo_entry;
using dos::read_terminfo_description;
using dos::string_of;

// In the entry these become the bytes FF FF and FE FF when written as 16 bits, and FF and FE as
// flags.
constexpr int absent = -1;
constexpr int cancelled = -2;

// Standard capabilities by their index in the terminfo tables: a negative
// number or offset is absent or cancelled, as the compiled format has it.
struct Capabilities {
  std::vector<int> flags;
  std::vector<int> numbers;
  // An empty optional is an absent string: it keeps its index and gets the offset -1, but adds
  // nothing to the string table.
  std::vector<std::optional<std::string>> strings;
  // Extended capabilities have no fixed index and carry their names in the entry. These flags are
  // all written as true.
  std::vector<std::string> extended_flags;
  // Each pair is the name and then the text.
  std::vector<std::pair<std::string, std::string>> extended_strings;
};

// Appends the parts of an entry in file order: header, names, flags, numbers, string offsets,
// string table and, if there is one, the extended part. An object makes one entry only: the
// constructor writes the leading magic number, and a second call of of() would append to the first
// entry's bytes.
class CompiledEntry {
 public:
  explicit CompiledEntry(bool wide_numbers) : number_bytes_(wide_numbers ? 4 : 2) {
    // The magic number tells the reader how wide the numbers are. It goes low byte first, so 0432
    // is 1A 01 and 01036 is 1E 02.
    add_short(wide_numbers ? 01036 : 0432);
  }

  std::vector<char> of(const Capabilities& capabilities) {
    const std::string names = "test|an entry made by the test";
    std::string table;
    std::vector<int> offsets;
    for (const auto& text : capabilities.strings) {
      // The offset is the table's size before the text goes in. In the sample, bel lies at 0 and
      // takes two bytes with its NUL, so cup lies at 2.
      offsets.push_back(text ? static_cast<int>(table.size()) : absent);
      if (text) {
        table += *text + '\0';
      }
    }
    // The header's five counts, in the order the format fixes; the size of the names includes
    // their closing NUL.
    for (int count : {static_cast<int>(names.size() + 1), static_cast<int>(capabilities.flags.size()),
                      static_cast<int>(capabilities.numbers.size()), static_cast<int>(offsets.size()),
                      static_cast<int>(table.size())}) {
      add_short(count);
    }
    bytes_.insert(bytes_.end(), names.begin(), names.end() + 1);
    add_values(capabilities.flags, capabilities.numbers, offsets);
    bytes_.insert(bytes_.end(), table.begin(), table.end());
    if (!capabilities.extended_flags.empty() || !capabilities.extended_strings.empty()) {
      add_extended_part(capabilities);
    }
    return bytes_;
  }

 private:
  void add_short(int value) {
    bytes_.push_back(static_cast<char>(value & 0xFF));
    bytes_.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  // Only numbers change width between the formats; counts and offsets stay at two bytes in both.
  void add_number(int value) {
    for (std::size_t byte = 0; byte < number_bytes_; ++byte) {
      bytes_.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
    }
  }
  // Values of two bytes or more start at an even offset, counted from the start of the entry. The
  // narrow sample's standard part ends after 117 bytes, so one NUL goes in before its extended
  // part.
  void align_to_even() {
    if (bytes_.size() % 2 != 0) {
      bytes_.push_back('\0');
    }
  }
  void add_values(const std::vector<int>& flags, const std::vector<int>& numbers, const std::vector<int>& offsets) {
    for (int flag : flags) {
      bytes_.push_back(static_cast<char>(flag));
    }
    align_to_even();
    for (int number : numbers) {
      add_number(number);
    }
    for (int offset : offsets) {
      add_short(offset);
    }
  }
  void add_extended_part(const Capabilities& capabilities) {
    align_to_even();
    std::string table;
    std::vector<int> offsets;
    for (const auto& [name, text] : capabilities.extended_strings) {
      offsets.push_back(static_cast<int>(table.size()));
      table += text + '\0';
    }
    // Name offsets count from the first name, not from the start of the table that holds texts and
    // names together: AX is at 0, Ss at 3 and Se at 6.
    std::vector<int> name_offsets;
    std::string names;
    auto add_name = [&](const std::string& name) {
      name_offsets.push_back(static_cast<int>(names.size()));
      names += name + '\0';
    };
    // Names carry no mark of their kind, so their order alone ties them to the values: flags
    // first, then strings.
    for (const std::string& name : capabilities.extended_flags) {
      add_name(name);
    }
    for (const auto& [name, text] : capabilities.extended_strings) {
      add_name(name);
    }
    // The extended header: flags, numbers (none here), strings, then all offsets together and the
    // size of the table. For the sample that is 1, 0, 2, 2 + 3 = 5 and 16 + 9 = 25.
    add_short(static_cast<int>(capabilities.extended_flags.size()));
    add_short(0);
    add_short(static_cast<int>(offsets.size()));
    add_short(static_cast<int>(offsets.size() + name_offsets.size()));
    add_short(static_cast<int>(table.size() + names.size()));
    add_values(std::vector<int>(capabilities.extended_flags.size(), 1), {}, offsets);
    for (int offset : name_offsets) {
      add_short(offset);
    }
    bytes_.insert(bytes_.end(), table.begin(), table.end());
    bytes_.insert(bytes_.end(), names.begin(), names.end());
  }

  std::size_t number_bytes_;
  std::vector<char> bytes_;
};

// bw am xsb xhp xenl; cols it lines ... colors (13); cbt bel cr csr tbc
// clear el ed hpa cmdch cup (10).
Capabilities sample_capabilities(int colours) {
  Capabilities capabilities;
  capabilities.flags = {0, 1, cancelled, 0, 1};
  capabilities.numbers = std::vector<int>(14, absent);
  capabilities.numbers[0] = 80;
  capabilities.numbers[2] = cancelled;
  capabilities.numbers[13] = colours;
  // Eleven strings end with cup at index 10, so any standard string with a higher index is missing
  // from the entry altogether, unlike clear, which has a place but no text.
  capabilities.strings = std::vector<std::optional<std::string>>(11);
  capabilities.strings[1] = "\a";
  capabilities.strings[10] = "\033[%i%p1%d;%p2%dH";
  capabilities.extended_flags = {"AX"};
  capabilities.extended_strings = {{"Ss", "\033[%p1%d q"}, {"Se", "\033[2 q"}};
  return capabilities;
}

TEST(TerminfoEntry, ReadsTheStandardAndTheExtendedCapabilitiesOfBothFormats) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit numbers" : "16-bit numbers");
    // 0x1000000 has its only set bit in the fourth byte, so it is lost if just two are read; 256
    // needs the second byte of a narrow number.
    const int colours = wide ? 0x1000000 : 256;
    const auto description = parse_terminfo_entry(CompiledEntry(wide).of(sample_capabilities(colours)));
    ASSERT_TRUE(description);
    EXPECT_TRUE(has_flag(*description, "am"));
    EXPECT_TRUE(has_flag(*description, "xenl"));
    EXPECT_FALSE(has_flag(*description, "bw"));
    EXPECT_FALSE(has_flag(*description, "xsb"));  // cancelled
    EXPECT_TRUE(has_flag(*description, "AX"));
    EXPECT_EQ(number_of(*description, "cols"), 80);
    EXPECT_EQ(number_of(*description, "colors"), colours);
    EXPECT_LT(number_of(*description, "lines"), 0);  // cancelled
    EXPECT_STREQ(string_of(*description, "cup"), "\033[%i%p1%d;%p2%dH");
    EXPECT_STREQ(string_of(*description, "bel"), "\a");
    EXPECT_EQ(string_of(*description, "clear"), nullptr);
    EXPECT_EQ(string_of(*description, "smcup"), nullptr);  // past the entry's strings
    EXPECT_STREQ(string_of(*description, "Ss"), "\033[%p1%d q");
    EXPECT_STREQ(string_of(*description, "Se"), "\033[2 q");
  }
}

TEST(TerminfoEntry, ACutEntryIsRefusedOrLosesOnlyItsExtendedPart) {
  Capabilities standard_only = sample_capabilities(8);
  standard_only.extended_flags.clear();
  standard_only.extended_strings.clear();
  // Where the standard part ends: a cut before this point must refuse the entry, and one from here
  // on may cost only the extended part.
  const std::size_t standard_bytes = CompiledEntry(false).of(standard_only).size();
  const std::vector<char> whole = CompiledEntry(false).of(sample_capabilities(8));
  // Tries every length short of the whole entry, so that a cut falls inside each count, offset and
  // text once.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const auto description = parse_terminfo_entry(std::vector<char>(whole.begin(), whole.begin() + length));
    if (length < standard_bytes) {
      EXPECT_FALSE(description);
      continue;
    }
    ASSERT_TRUE(description);
    EXPECT_STREQ(string_of(*description, "cup"), "\033[%i%p1%d;%p2%dH");
    EXPECT_EQ(string_of(*description, "Se"), nullptr);
  }
}

TEST(TerminfoEntry, RefusesWhatIsNoEntryAndDropsStringsOutsideTheTable) {
  std::vector<char> not_an_entry = CompiledEntry(false).of(sample_capabilities(8));
  not_an_entry[0] = 'x';
  EXPECT_FALSE(parse_terminfo_entry(not_an_entry));
  EXPECT_FALSE(parse_terminfo_entry({}));

  Capabilities capabilities = sample_capabilities(8);
  // With no extended part the string table comes last, so the entry's final byte is the NUL that
  // ends cup.
  capabilities.extended_flags.clear();
  capabilities.extended_strings.clear();
  std::vector<char> unterminated = CompiledEntry(false).of(capabilities);
  unterminated.back() = 'H';  // the table's last string loses its end
  const auto description = parse_terminfo_entry(unterminated);
  ASSERT_TRUE(description);
  EXPECT_EQ(string_of(*description, "cup"), nullptr);
  EXPECT_STREQ(string_of(*description, "bel"), "\a");
}

// The standard capabilities the console reads and every extended one, of
// every description on this machine, as the terminfo library reads them.
// The library sets the lines and columns of its own, and keeps numbers in
// 16 bits.
TEST(TerminfoEntry, ReadsEveryDescriptionAsTheTerminfoLibraryDoes) {
  const std::set<std::string> read_by_the_console = {"am",   "xenl",  "cols",  "lines", "colors", "bel",   "clear",
                                                     "cup",  "civis", "cnorm", "blink", "bold",   "smcup", "rev",
                                                     "smul", "sgr0",  "rmcup", "flash", "setaf",  "setab"};
  const int compared = console_tests::compare_with_each_loaded_description([&](const std::string& type,
                                                                               const TERMTYPE& theirs) {
    const auto mine = read_terminfo_description(type);
    ASSERT_TRUE(mine);
    // The capability's name; empty for a standard one the console does not read.
    auto name = [&](int kind, int index) -> std::string {
      // In each of the library's arrays the extended capabilities follow the standard ones, so the
      // first of them is at the total less the extended count.
      const int extended_first[] = {theirs.num_Booleans - theirs.ext_Booleans, theirs.num_Numbers - theirs.ext_Numbers,
                                    theirs.num_Strings - theirs.ext_Strings};
      if (index < extended_first[kind]) {
        const std::string standard = kind == 0 ? boolnames[index] : kind == 1 ? numnames[index] : strnames[index];
        return read_by_the_console.contains(standard) ? standard : "";
      }
      // One list holds the names of all extended capabilities, flags before numbers before
      // strings. With two flags and one number, the second extended string has its name at 2 + 1 +
      // 1 = 4.
      const int before = kind == 0 ? 0 : kind == 1 ? theirs.ext_Booleans : theirs.ext_Booleans + theirs.ext_Numbers;
      return theirs.ext_Names[before + index - extended_first[kind]];
    };
    for (int index = 0; index < theirs.num_Booleans; ++index) {
      if (const std::string flag = name(0, index); !flag.empty()) {
        // The library marks absent and cancelled flags with values other than 1, and both count as
        // not set.
        EXPECT_EQ(has_flag(*mine, flag), theirs.Booleans[index] == 1) << flag;
      }
    }
    for (int index = 0; index < theirs.num_Numbers; ++index) {
      const std::string number = name(1, index);
      if (!number.empty() && number != "cols" && number != "lines" && theirs.Numbers[index] != 32767) {
        // Raises the library's -2 for a cancelled number to -1, the value expected for an absent
        // one too.
        EXPECT_EQ(number_of(*mine, number), std::max<int>(theirs.Numbers[index], -1)) << number;
      }
    }
    for (int index = 0; index < theirs.num_Strings; ++index) {
      if (name(2, index).empty()) {
        continue;
      }
      const char* text = theirs.Strings[index];
      const char* my_text = string_of(*mine, name(2, index));
      EXPECT_EQ(my_text == nullptr, text == nullptr) << name(2, index);
      if (text != nullptr && my_text != nullptr) {
        EXPECT_STREQ(my_text, text) << name(2, index);
      }
    }
  });
  // With nothing compared the test would pass without having checked anything, so it reports
  // itself as skipped.
  if (compared == 0) {
    GTEST_SKIP() << "no terminfo descriptions on this machine";
  }
}

class TerminfoSearch : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* earlier = std::getenv("TERMINFO")) {
      // Keeps a copy, as the text getenv points to may not outlast the setenv below. An empty
      // optional means the variable was not set, which TearDown must tell apart from an empty
      // value.
      earlier_ = earlier;
    }
    ::setenv("TERMINFO", (folder_.path() + "/db").c_str(), 1);
  }
  void TearDown() override {
    if (earlier_) {
      ::setenv("TERMINFO", earlier_->c_str(), 1);
    } else {
      ::unsetenv("TERMINFO");
    }
  }
  // The path starts at the temporary folder, not at the database in its db folder, so a test can
  // also place entries outside the database.
  void write_entry(const std::string& relative) const {
    const std::vector<char> entry = CompiledEntry(false).of(sample_capabilities(8));
    folder_.write(relative, std::string(entry.begin(), entry.end()));
  }

  test_support::TemporaryDirectory folder_;
  std::optional<std::string> earlier_;
};

TEST_F(TerminfoSearch, FindsAnEntryUnderItsFirstLetterOrItsHexCode) {
  write_entry("db/m/mine");
  // 68 is the hexadecimal code of the letter h, with which the name begins.
  write_entry("db/68/hexed");
  for (const char* type : {"mine", "hexed"}) {
    SCOPED_TRACE(type);
    const auto description = read_terminfo_description(type);
    ASSERT_TRUE(description);
    EXPECT_STREQ(string_of(*description, "Se"), "\033[2 q");
  }
  EXPECT_FALSE(read_terminfo_description("nothing-of-that-name"));
}

TEST_F(TerminfoSearch, ANameNeverLeadsOutOfTheFoldersNorToAFifo) {
  // This is the file that x/outside would reach if it were simply joined to the folder of its
  // first letter, so the refusal is not just a missing file.
  write_entry("db/x/x/outside");
  write_entry("outside");
  for (const char* type : {"x/outside", "../../outside", "..", ".", ""}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(read_terminfo_description(type));
  }
  // mkfifo makes no folders, so the one for the letter f has to exist first. Nobody writes to the
  // FIFO, and a plain blocking open for reading would wait here forever.
  std::filesystem::create_directories(folder_.host_path("db/f"));
  ASSERT_EQ(::mkfifo(folder_.host_path("db/f/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(read_terminfo_description("fifo"));
}

}  // namespace
