#!/bin/bash
# quilldex's highlights in a real terminal. On terminals without colours
# the path fields and the list's bar are in reverse video, and the bar
# moves with the arrow keys; on terminals with colours the final screen
# stays in its colours after the program has ended.
#
# Usage: terminal_attributes.sh QUILLDEX TMUX_SESSION_HELPERS REAL_TABLES_DIRECTORY
set -euo pipefail

quilldex=$1
source "$2"
tables=$3

tmux_use_work_directory

reverse=$'\e[7m'
brown=$'\e[33m'

fail() {
  echo "TERM=$terminal: $*" >&2
  tmux_screen_attributes | cat -v >&2
  exit 1
}

# Starts quilldex on TERM=$1 and goes through the help screen.
start_on() {
  terminal=$1
  rm -rf "$work/IN" "$work/OUT"
  mkdir -p "$work/IN" "$work/OUT"
  cp "$tables/CITIES.DBF" "$tables/PEOPLE.DBF" "$tables/PEOPLE.DBT" "$work/IN/"
  tmux_start "$work" env TERM="$terminal" DOS_DRIVE_D="$work" DOS_POLL_US=10 "$quilldex"
  tmux_wait_for "HIT ESCAPE TO EXIT"
  tmux_keys Escape
  tmux_wait_for "DBF FILE DUMP UTILITY"
}

# From the table picked to the end of the program, which converted PEOPLE.DBF.
finish_conversion() {
  tmux_keys Enter
  tmux_wait_for "QUILLDEX has finished reformatting the file you asked for."
  tmux_keys Escape
  status=$(tmux_wait_exit)
  [ "$status" = 0 ] || fail "quilldex ended with $status"
  cmp -s "$work/OUT/PEOPLE.PRN" "$tables/PEOPLE.PRN" || fail "the table picked is not PEOPLE.DBF"
}

for terminal in vt100 vt220 xterm-mono; do
  start_on "$terminal"
  tmux_keys 'D:\IN'
  tmux_wait_for_attributes "$reverse"'D:\IN  ' || fail "the source path field is not highlighted"
  tmux_shows_attributes "$reverse$(printf '%60s' '')" || fail "the destination path field is not highlighted"
  tmux_keys Enter 'd:\out' Enter
  tmux_wait_for_attributes "$reverse CITIES.DBF" || fail "the list shows no bar on its first table"
  tmux_keys Down
  tmux_wait_for_attributes "$reverse PEOPLE.DBF" || fail "the bar does not move to the second table"
  ! tmux_shows_attributes "$reverse CITIES.DBF" || fail "the bar stays on the first table as well"
  finish_conversion
  tmux_stop
done

# The final screen's inside is brown on black, and stays so above the
# shell's prompt (here tmux's notice) once quilldex has ended.
for terminal in xterm-256color xterm; do
  start_on "$terminal"
  tmux_keys 'D:\IN' Enter 'd:\out' Enter
  tmux_wait_for "PEOPLE.DBF"
  tmux_keys Down
  finish_conversion
  tmux_expect "QUILLDEX has finished."
  tmux_screen_attributes | grep -F "QUILLDEX has finished." | grep -qF "$brown" ||
    fail "the last screen lost its colours"
  tmux_stop
done
echo "quilldex terminal attributes: ok"
