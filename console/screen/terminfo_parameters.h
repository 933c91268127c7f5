// The numbers a terminfo string capability takes, put in: the "%" codes of
// its stack language (parameters, variables, constants, arithmetic, tests
// and printf-like output), for parameters that are numbers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace dos {

// `sequence` with `parameters` as %p1 to %p9; one not given is 0. A "%s"
// puts in a number's digits; the length a "%l" takes of a number is 0.
std::string with_terminfo_parameters(std::string_view sequence, std::initializer_list<int> parameters);

}  // namespace dos
