#!/usr/bin/env bash
# The interactive programs in a real terminal (tmux) under faults:
#   terminal_faults.sh signals PROGRAM BINARY TMUX-HELPERS DATA-FOLDER
#     SIGTERM, SIGHUP and SIGINT, each sent to the running program, end it
#     by that signal and leave the terminal as it was before it started:
#     the same stty settings and terminal modes, and a shell that echoes and
#     reads lines again.
#   terminal_faults.sh resize PROGRAM BINARY TMUX-HELPERS DATA-FOLDER
#     The window grows, shrinks below 80 x 25 and comes back while the
#     program runs: it keeps running, shows a notice while the terminal is
#     too small, draws its screen again, and then ends normally.
# PROGRAM is zor, kalmo or quilldex.
set -u
mode=$1
program=$2
binary=$(realpath "$3")
source "$4"
data=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fault_helpers.sh"
trap 'tmux_stop; rm -rf -- "$work"' EXIT

# A screen that stays while nothing is typed (a keyboard poll lasting 1 ms
# makes the counted waits last minutes), and the keys that end the program.
folder="$work/folder"
mkdir "$folder"
case "$program" in
  zor)
    cp "$data/ZOR.DAT" "$folder/"
    steady_text="ZOR = Roadwise"
    keys_to_dos=(0)
    ;;
  kalmo)
    steady_text="Disk # Kalmo version 2.12"
    keys_to_dos=(7)
    ;;
  quilldex)
    steady_text="HIT ESCAPE TO EXIT"
    keys_to_dos=(Escape Escape)
    ;;
  *) fail "unknown program $program" ;;
esac
program_command=(env DOS_POLL_US=1000 "$binary")

# The pane's modes that a program may change and must give back.
terminal_mode_flags='#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag} #{insert_flag}'
terminal_mode_flags+=' #{wrap_flag} #{origin_flag} #{mouse_any_flag} #{scroll_region_upper} #{scroll_region_lower}'
terminal_modes() {
  tmux -L "$tmux_socket" display -p -t e2e "$terminal_mode_flags"
}

wait_for_file() {
  local waited=0
  until [ -s "$1" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 200 ] || fail "$(basename "$1") did not appear"
  done
}

# The program is the only child of the pane's shell. The parent's number is
# the second field after the command name in /proc/PID/stat.
child_of() {
  local process stat rest
  for process in /proc/[0-9]*; do
    { read -r stat < "$process/stat"; } 2>/dev/null || continue
    rest=${stat##*) }
    rest=${rest#* }
    [ "${rest%% *}" = "$1" ] && echo "${process#/proc/}"
  done
  return 0
}

program_pid() {
  local pid waited=0
  until pid=$(child_of "$(cat "$work/shell.pid")") && [ -n "$pid" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 100 ] || return 1
  done
  echo "$pid"
}

end_by_signal() {
  local signal=$1 number
  number=$(kill -l "$signal")
  rm -f "$work/shell.pid" "$work/program.status" "$work/stty.before" "$work/stty.after"
  tmux_start "$folder" bash "$here/pane_shell.sh" "$work" "${program_command[@]}"
  tmux_wait_for "waiting to start" || fail "the pane's shell did not start"
  local modes_before
  modes_before=$(terminal_modes)
  tmux_keys Enter
  tmux_wait_for "$steady_text" || fail "$program did not show its screen"
  local pid
  pid=$(program_pid) || fail "$program is not running"
  kill -s "$signal" "$pid"
  wait_for_file "$work/program.status"
  [ "$(cat "$work/program.status")" = $((128 + number)) ] ||
    fail "SIG$signal: $program ended with status $(cat "$work/program.status"), not by the signal"
  tmux_wait_for "the shell is back" || fail "SIG$signal: the shell did not come back"
  diff "$work/stty.before" "$work/stty.after" >&2 || fail "SIG$signal: the terminal settings changed"
  [ "$(terminal_modes)" = "$modes_before" ] ||
    fail "SIG$signal: terminal modes were '$modes_before', now '$(terminal_modes)'"
  tmux_keys -l "hello after SIG$signal"
  tmux_wait_for "hello after SIG$signal" || fail "SIG$signal: typing does not echo"
  tmux_keys Enter
  tmux_wait_for "typed: hello after SIG$signal" || fail "SIG$signal: the shell does not read lines"
  tmux_stop
}

resize_while_running() {
  tmux_start "$folder" "${program_command[@]}"
  tmux_wait_for "$steady_text" || fail "$program did not show its screen"
  tmux -L "$tmux_socket" resize-window -t e2e -x 100 -y 30
  tmux_wait_for "$steady_text" || fail "the screen is gone after growing the window"
  tmux -L "$tmux_socket" resize-window -t e2e -x 60 -y 20
  tmux_wait_for "Please make the terminal at least 80 x 25" || fail "no notice in a window of 60 x 20"
  tmux -L "$tmux_socket" resize-window -t e2e -x 80 -y 25
  tmux_wait_for "$steady_text" || fail "the screen was not drawn again at 80 x 25"
  ! tmux_screen | grep -qF "Please make the terminal" || fail "the notice stayed at 80 x 25"
  tmux_keys "${keys_to_dos[@]}"
  local status
  status=$(tmux_wait_exit 20) || fail "$program did not end after the resizes"
  [ "$status" = 0 ] || fail "$program ended with exit code $status after the resizes"
}

case "$mode" in
  signals)
    for signal in TERM HUP INT; do end_by_signal "$signal"; done
    echo "$program signals: passed"
    ;;
  resize)
    resize_while_running
    echo "$program resize: passed"
    ;;
  *) fail "unknown mode $mode" ;;
esac
