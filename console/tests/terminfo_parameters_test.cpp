#include "console/screen/terminfo_parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/tests/installed_terminal_types.h"

namespace {

using dos::with_terminfo_parameters;

struct ParameterCase {
  const char* sequence;
  int first;
  int second;
  const char* expected;
};

TEST(TerminfoParameters, PutsInNumbersAsTheStackLanguageSays) {
  const ParameterCase cases[] = {
      {"\033[%i%p1%d;%p2%dH", 4, 9, "\033[5;10H"},
      {"\033[%p1%d;%p2%dH", 4, 9, "\033[4;9H"},
      {"%p2%d%p1%d", 1, 2, "21"},
      // Without a %p, as termcap had it: where the stack is empty, the
      // parameters in order.
      {"\033[%i%d;%dH", 4, 9, "\033[5;10H"},
      {"%{5}%d%d;%d", 1, 2, "51;2"},
      // setaf of a 256-colour terminal: a chain of tests.
      {"\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0, "\033[33m"},
      {"\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 12, 0, "\033[94m"},
      {"\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 200, 0, "\033[38;5;200m"},
      {"%?%p1%{3}%>%tA%e%p1%{1}%=%tB%eC%;|", 0, 0, "C|"},
      {"%?%p1%tA%?%p2%tB%;C%eD%;", 1, 0, "AC"},
      {"%?%p1%tA%?%p2%tB%;C%eD%;", 0, 1, "D"},
      // A cursor move of the old terminals: characters offset by a blank.
      {"\033=%p1%' '%+%c%p2%' '%+%c", 2, 40, "\033=\"H"},
      {"%p1%c|", 0, 0, "\200|"},
      {"%p1%3d|%p1%:-3d|%p1%03d|%p1%.3d|%p1%5.2d|", 7, 0, "  7|7  |007|007|   07|"},
      {"%p1%x %p1%X %p1%o %p1%#x % d", 255, 0, "ff FF 377 0xff  0"},
      {"%p1%10001d|%p1%2.3.4d|", 5, 0, "5|5|"},
      // Without a ":" a "-" or "+" is the operator, not a flag.
      {"%p1%-d|%p1%+d|%p1%:+d|", 5, 0, "d|d|d|"},
      {"%{300}%{0}%/%d %{5}%{2}%m%d %{7}%{3}%*%d %{6}%{3}%&%d %{6}%{3}%|%d %{6}%{3}%^%d", 0, 0, "0 1 21 2 7 5"},
      {"%p1%!%d%p1%~%d %p1%p2%A%d%p1%p2%O%d %p1%p2%<%d%p1%p2%>%d%p1%p2%=%d", 0, 5, "1-1 01 100"},
      {"%{99999999999}%d", 0, 0, "1215752191"},
      {"%p1%Pa%p2%PZ%gZ%d%ga%d%gb%d", 3, 4, "430"},
      {"%p9%d%p0%d|%z%d|%%|%d", 1, 2, "00|0|%|0"},
      {"%p1%d%d", 1, 2, "10"},
      {"%p1%s|%p1%l%d", 42, 0, "42|0"},
      {"x%", 0, 0, "x"},
      {"%p1%{", 0, 0, ""},
      {"%'", 0, 0, ""},
  };
  for (const ParameterCase& test : cases) {
    SCOPED_TRACE(test.sequence);
    EXPECT_EQ(with_terminfo_parameters(test.sequence, {test.first, test.second}), test.expected);
  }
}

// A capability whose parameters are strings, which the library takes
// pointers for.
bool takes_strings(std::string_view sequence) {
  for (std::size_t position = 0; position + 1 < sequence.size(); ++position) {
    if (sequence[position] != '%') {
      continue;
    }
    position = sequence.find_first_not_of(":#- 0123456789.", position + 1);
    if (position == std::string_view::npos) {
      return false;
    }
    if (sequence[position] == 's' || sequence[position] == 'l') {
      return true;
    }
  }
  return false;
}

// Every string capability of every description on this machine, with the
// parameters of a few calls, as the terminfo library puts them in. Those
// that name no parameter (termcap's) the library feeds in ways of its own.
TEST(TerminfoParameters, PutsInEveryCapabilityAsTheTerminfoLibraryDoes) {
  const std::array<std::array<int, 9>, 4> calls = {{
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {4, 9, 1, 0, 1, 0, 1, 0, 1},
      {23, 79, 2, 3, 4, 5, 6, 7, 8},
      {200, 1000, 255, 16, 9, 7, 3, 1, 0},
  }};
  int compared = 0;
  console_tests::compare_with_each_loaded_description([&](const std::string&, const TERMTYPE& description) {
    for (int index = 0; index < description.num_Strings; ++index) {
      const char* sequence = description.Strings[index];
      if (sequence == nullptr || std::string_view(sequence).find("%p") == std::string_view::npos ||
          takes_strings(sequence)) {
        continue;
      }
      SCOPED_TRACE(sequence);
      for (const auto& p : calls) {
        const std::string theirs = tiparm(sequence, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        EXPECT_EQ(with_terminfo_parameters(sequence, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]}), theirs);
      }
      ++compared;
    }
  });
  if (compared == 0) {
    GTEST_SKIP() << "no terminfo descriptions on this machine";
  }
}

}  // namespace
