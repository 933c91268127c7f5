#!/usr/bin/env bash
# The real terminal backend inside tmux: keys sent with send-keys arrive as
# DOS key codes, the code page 437 glyphs show, the exit code and the last
# screen stay, and a piped run prints its last screen.
set -euo pipefail
program=$1
source "$2"

work=$(mktemp -d)
trap 'tmux_stop; rm -rf "$work"' EXIT

tmux_start "$work" env TERM=xterm-256color DOS_POLL_US=0 "$program"
tmux_wait_for "Key codes:"
tmux_expect '☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼'
tmux_expect '│┤╡╢╖╕╣║╗╝╜╛┐'
tmux_expect 'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■' 

tmux_keys a C-c C-q C-s C-z Enter BSpace Up Down Left Right Home End PPage NPage IC DC F1 F10 C-Left C-Right C-End é
tmux_wait_for " 130"
codes=$(tmux_screen | tail -n +11 | tr -s ' \n' ' ')
expected=" 97 3 17 19 26 13 8 0 72 0 80 0 75 0 77 0 71 0 79 0 73 0 81 0 82 0 83 0 59 0 68 0 115 0 116 0 117 130 "
[ "$codes" = "$expected" ] || { echo "keys arrived as:$codes" >&2; exit 1; }
tmux_keys Escape
sleep 0.3
tmux_keys Escape
code=$(tmux_wait_exit)
[ "$code" = 5 ] || { echo "exit code $code, expected 5" >&2; exit 1; }
# The last screen stays, with the shell's prompt (here tmux's notice) below.
tmux_expect "bye"
tmux_expect '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' 

# Keys from a pipe: nothing is drawn, the last screen is printed at the end,
# and input that runs out ends the program with its own exit code.
set +e
output=$(printf 'xy' | DOS_POLL_US=0 "$program" 2>"$work/stderr")
code=$?
set -e
[ "$code" = 125 ] || { echo "piped exit code $code, expected 125" >&2; exit 1; }
grep -qF " 120 121" <<<"$output"
grep -qF "keyboard input ended" "$work/stderr"
echo "console end-to-end: ok"
