#!/usr/bin/env bash
# Kalmo in a real terminal: the first start creates KALMO.DAT, the editor
# changes an entry and saves it, choosing the entry writes PROGRAM.BAT and
# ends with exit code 0, and the example loop runs what the menu wrote.
#
# Usage: end_to_end.sh KALMO-PROGRAM TMUX-SESSION-HELPERS EXAMPLE-LOOP
set -eu

kalmo=$(realpath "$1")
source "$2"
loop=$(realpath "$3")

work=$(mktemp -d)
exit_code_file=$(mktemp)
cleanup() {
  tmux_stop
  rm -rf -- "$work" "$exit_code_file"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  tmux_screen >&2 || true
  exit 1
}

# tmux 3.3 does not always keep the exit status of a pane whose program
# used curses, so each program runs under a shell that writes it down.
start_recording_exit_code() {
  local directory=$1
  shift
  rm -f -- "$exit_code_file"
  tmux_start "$directory" bash -c '"$@"; echo $? > "$0"' "$exit_code_file" "$@"
}

expect_exit_code() {
  local expected=$1 actual
  tmux_wait_exit 20 > /dev/null || fail "the program did not end"
  actual=$(cat "$exit_code_file" 2>/dev/null)
  [ "$actual" = "$expected" ] || fail "exit code ${actual:-unknown}, expected $expected"
}

type_line() {
  tmux_keys -l "$1"
  tmux_keys Enter
}

# Ten lines of about 50 polls a key test are plenty of time for the keys of
# the test to arrive before the idle prompt takes over.
export DOS_POLL_US=40

# First start in an empty folder.
start_recording_exit_code "$work" "$kalmo"
tmux_wait_for "Disk # Kalmo version 2.12"
[ "$(stat -c %s "$work/KALMO.DAT")" = 8757 ] || fail "KALMO.DAT is not the default file"

# Entry C of page 2 gets a new name and one command; "7" saves the menu.
tmux_keys 0
tmux_wait_for "<7> Update Data"
tmux_keys 2
tmux_wait_for "<C> Prog Name"
tmux_keys c
tmux_wait_for "Enter your new Name"
# An Esc typed into the name is not kept in it.
tmux_keys -l "Greet"
tmux_keys Escape
sleep 0.3
type_line "ing"
type_line "echo hello from kalmo > greeting.txt"
for line in 2 3 4 5 6 7 8 9; do
  tmux_wait_for "Enter your new Line$line"
  tmux_keys Enter
done
tmux_wait_for "<C> Greeting"
tmux_keys 7
tmux_wait_for "<7> Exit to DOS"
tmux_wait_for "<C> Greeting"
[ "$(sed -n 282p "$work/KALMO.DAT")" = $'Greeting\r' ] || fail "the saved KALMO.DAT lacks the new name"
! grep -q $'\e' "$work/KALMO.DAT" || fail "the saved KALMO.DAT holds an Esc"
[ "$(wc -l < "$work/KALMO.DAT")" = 1041 ] || fail "the saved KALMO.DAT is not 1,041 lines"

# The page chosen in the editor is still shown: "c" launches the new entry.
tmux_keys c
expect_exit_code 0
expected_batch=$(printf 'echo hello from kalmo > greeting.txt\r\n'; printf '\r\n%.0s' 1 2 3 4 5 6 7 8)
[ "$(cat "$work/PROGRAM.BAT")" = "$expected_batch" ] || fail "PROGRAM.BAT holds the wrong lines"
tmux_stop

# The example loop runs the written commands and starts the menu again;
# "7" leaves the menu and ends the loop.
start_recording_exit_code "$work" bash "$loop" "$kalmo"
tmux_wait_for "<7> Exit to DOS"
tmux_keys 2
tmux_wait_for "<C> Greeting"
tmux_keys c
for _ in $(seq 100); do
  [ -f "$work/greeting.txt" ] && break
  sleep 0.1
done
[ "$(cat "$work/greeting.txt" 2>/dev/null)" = "hello from kalmo" ] || fail "the loop did not run PROGRAM.BAT"
tmux_wait_for "<7> Exit to DOS"
tmux_keys 7
expect_exit_code 0
[ ! -e "$work/PROGRAM.BAT" ] || fail "the loop left a PROGRAM.BAT behind"

echo "kalmo end to end: 1 passed, 0 failed"
