// The start of every program: the platform is set up from the environment,
// with the real terminal when standard input is one and keys read from the
// pipe or file otherwise; the program runs until it calls exit_program.
#pragma once

#include <functional>

namespace dos {

// Exit codes of the platform itself, distinct from the programs' own.
// A platform setting (DOS_*) holds a value that cannot be used.
inline constexpr int bad_setting_exit_code = 121;
// The terminal cannot show the screen (it cannot move the cursor).
inline constexpr int unusable_terminal_exit_code = 122;
// The piped or scripted keyboard input ran out while the program waited for a key.
inline constexpr int input_ended_exit_code = 125;

[[noreturn]] void run_dos_program(void (*program)());
// A program run as a command of a script: no screen is shown and no key is
// read (a wait for one ends the run as the end of piped keys does), file
// names are host paths, and only the end notice reaches standard error.
[[noreturn]] void run_dos_command(const std::function<void()>& command);

}  // namespace dos
