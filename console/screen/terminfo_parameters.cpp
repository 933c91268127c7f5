#include "console/screen/terminfo_parameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace dos {
namespace {

constexpr std::size_t parameter_count = 9;
constexpr std::size_t stack_depth = 20;
// A field wider or more precise than this is a damaged one: its flags,
// width and precision are dropped.
constexpr int widest_field = 10000;

struct Machine {
  std::array<int, parameter_count> parameters{};
  std::array<int, stack_depth> stack{};
  std::size_t depth = 0;  // a push onto a full stack is lost
  std::array<int, 26> dynamic_variables{};
  std::array<int, 26> static_variables{};
  // A sequence that names no parameter (no %p) is one of termcap's: where
  // its stack is empty, it takes the parameters in order.
  bool takes_parameters_in_order = false;
  std::size_t next_parameter = 0;
  std::string output;

  void push(int value) {
    if (depth < stack_depth) {
      stack[depth++] = value;
    }
  }
  // 0 from an empty stack, or the next parameter.
  int pop() {
    if (depth > 0) {
      return stack[--depth];
    }
    if (takes_parameters_in_order && next_parameter < parameter_count) {
      return parameters[next_parameter++];
    }
    return 0;
  }
};

bool is_digit(char character) { return character >= '0' && character <= '9'; }

// The printf field "%[[:]flags][width[.precision]]" that may stand before a
// conversion, as a printf format without its conversion; "%" when there is
// none or it is damaged. `position` ends on the character after it.
std::string read_field(std::string_view sequence, std::size_t& position) {
  std::string field = "%";
  bool minus_is_flag = false;  // after a ":", a "-" is a flag, not the operator
  bool precision_seen = false;
  bool damaged = false;
  int value = 0;
  for (; position < sequence.size(); ++position) {
    const char character = sequence[position];
    if (character == ':') {
      minus_is_flag = true;
      continue;
    }
    if (character == '.') {
      damaged |= precision_seen;
      precision_seen = true;
      value = 0;
    } else if (is_digit(character)) {
      value = std::min(value * 10 + (character - '0'), widest_field + 1);
      damaged |= value > widest_field;
    } else if (character != '#' && character != ' ' && !(character == '-' && minus_is_flag)) {
      break;
    }
    field += character;
  }
  return damaged ? "%" : field;
}

template <typename Value>
void append_formatted(std::string& output, const std::string& format, Value value) {
  const int length = std::snprintf(nullptr, 0, format.c_str(), value);
  if (length <= 0) {
    return;
  }
  const std::size_t start = output.size();
  output.resize(start + static_cast<std::size_t>(length) + 1);
  std::snprintf(output.data() + start, static_cast<std::size_t>(length) + 1, format.c_str(), value);
  output.pop_back();
}

std::string digits_of(int value) {
  char digits[12];
  return {digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr};
}

void append_number(std::string& output, const std::string& field, char conversion, int value) {
  if (field == "%" && conversion == 'd') {
    output += digits_of(value);
  } else if (conversion == 's') {
    append_formatted(output, field + 's', digits_of(value).c_str());
  } else {
    append_formatted(output, field + conversion, value);
  }
}

// Where the part of a test that is not taken ends: just after the %e or %;
// that closes it at its own level. `else_ends_it`: a %e does, as after a %t
// whose test failed; otherwise only a %; does, as after a part that ran.
std::size_t end_of_branch(std::string_view sequence, std::size_t position, bool else_ends_it) {
  int level = 0;
  while (position + 1 < sequence.size()) {
    if (sequence[position] != '%') {
      ++position;
      continue;
    }
    const char code = sequence[position + 1];
    position += 2;
    if (code == '?') {
      ++level;
    } else if (code == ';') {
      if (level == 0) {
        return position;
      }
      --level;
    } else if (code == 'e' && level == 0 && else_ends_it) {
      return position;
    }
  }
  return sequence.size();
}

// The variable that a %P or %g names. Those of a to z and of A to Z alike
// start at 0 in every sequence: nothing is kept from one to the next.
int* variable(Machine& machine, char name) {
  if (name >= 'a' && name <= 'z') {
    return &machine.dynamic_variables[name - 'a'];
  }
  if (name >= 'A' && name <= 'Z') {
    return &machine.static_variables[name - 'A'];
  }
  return nullptr;
}

// The two operands of a binary operator, the first pushed first.
std::pair<std::int64_t, std::int64_t> operands(Machine& machine) {
  const std::int64_t second = machine.pop();
  const std::int64_t first = machine.pop();
  return {first, second};
}

void push_result(Machine& machine, std::int64_t value) {
  machine.push(static_cast<int>(static_cast<std::uint32_t>(value)));
}

// Operators that take two numbers from the stack and push one; false for
// a code that is none.
bool run_operator(Machine& machine, char code) {
  constexpr std::string_view binary_codes = "+-*/m&|^=<>AO";
  if (binary_codes.find(code) == std::string_view::npos) {
    return false;
  }
  const auto [first, second] = operands(machine);
  switch (code) {
    case '+':
      push_result(machine, first + second);
      break;
    case '-':
      push_result(machine, first - second);
      break;
    case '*':
      push_result(machine, first * second);
      break;
    case '/':
      push_result(machine, second == 0 ? 0 : first / second);
      break;
    case 'm':
      push_result(machine, second == 0 ? 0 : first % second);
      break;
    case '&':
      push_result(machine, first & second);
      break;
    case '|':
      push_result(machine, first | second);
      break;
    case '^':
      push_result(machine, first ^ second);
      break;
    case '=':
      push_result(machine, first == second);
      break;
    case '<':
      push_result(machine, first < second);
      break;
    case '>':
      push_result(machine, first > second);
      break;
    case 'A':
      push_result(machine, first != 0 && second != 0);
      break;
    case 'O':
      push_result(machine, first != 0 || second != 0);
      break;
  }
  return true;
}

// The characters after a %p, %P, %g or %' that belong to it.
char argument_at(std::string_view sequence, std::size_t position) {
  return position < sequence.size() ? sequence[position] : '\0';
}

// Runs the code at `position`, after its % and field; gives where the next
// character is.
std::size_t run_code(Machine& machine, std::string_view sequence, std::size_t position, const std::string& field) {
  const char code = sequence[position++];
  switch (code) {
    case '%':
      machine.output += '%';
      break;
    case 'c': {
      // A NUL cannot stand in a terminfo string: 0 goes out as 0200.
      const int character = machine.pop();
      machine.output += static_cast<char>(character == 0 ? 0200 : character);
      break;
    }
    case 'd':
    case 'o':
    case 'x':
    case 'X':
    case 's':
      append_number(machine.output, field, code, machine.pop());
      break;
    case 'l':
      machine.pop();
      machine.push(0);
      break;
    case 'p': {
      const char number = argument_at(sequence, position++);
      if (number >= '1' && number <= '9') {
        machine.push(machine.parameters[number - '1']);
      }
      break;
    }
    case 'P':
      if (int* set = variable(machine, argument_at(sequence, position++))) {
        *set = machine.pop();
      }
      break;
    case 'g':
      if (const int* got = variable(machine, argument_at(sequence, position++))) {
        machine.push(*got);
      }
      break;
    case '\'':
      machine.push(static_cast<unsigned char>(argument_at(sequence, position)));
      position += 2;  // the character and the closing quote
      break;
    case '{': {
      std::uint32_t number = 0;
      for (; position < sequence.size() && is_digit(sequence[position]); ++position) {
        number = number * 10 + static_cast<std::uint32_t>(sequence[position] - '0');
      }
      machine.push(static_cast<int>(number));
      ++position;  // the closing brace
      break;
    }
    case '!':
      machine.push(machine.pop() == 0);
      break;
    case '~':
      machine.push(~machine.pop());
      break;
    case 'i':
      ++machine.parameters[0];
      ++machine.parameters[1];
      break;
    case 't':
      if (machine.pop() == 0) {
        return end_of_branch(sequence, position, true);
      }
      break;
    case 'e':
      return end_of_branch(sequence, position, false);
    default:
      run_operator(machine, code);  // %? and %; do nothing, nor does an unknown code
      break;
  }
  return std::min(position, sequence.size());
}

}  // namespace

std::string with_terminfo_parameters(std::string_view sequence, std::initializer_list<int> parameters) {
  Machine machine;
  std::copy_n(parameters.begin(), std::min(parameters.size(), parameter_count), machine.parameters.begin());
  machine.takes_parameters_in_order = sequence.find("%p") == std::string_view::npos;
  std::size_t position = 0;
  while (position < sequence.size()) {
    const char character = sequence[position++];
    if (character != '%') {
      machine.output += character;
      continue;
    }
    const std::string field = read_field(sequence, position);
    if (position == sequence.size()) {
      break;
    }
    position = run_code(machine, sequence, position, field);
  }
  return machine.output;
}

}  // namespace dos
