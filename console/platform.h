// The start of every program: the platform is set up from the environment,
// with the real terminal when standard input is one and keys read from the
// pipe or file otherwise; the program runs until it calls exit_program.
#pragma once

namespace dos {

// Exit code of a program whose piped or scripted keyboard input ran out
// while it waited for a key.
inline constexpr int input_ended_exit_code = 125;

[[noreturn]] void run_dos_program(void (*program)());

}  // namespace dos
