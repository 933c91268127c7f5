#!/bin/bash
# quilldex in a real terminal: the path entry's overwrite mode shows as a
# blinking underline cursor, insert mode (Ins) as a blinking block, and the
# terminal's own cursor style is set again when the program ends.
#
# Usage: cursor_shape.sh QUILLDEX TMUX_SESSION_HELPERS
set -euo pipefail

quilldex=$1
source "$2"

tmux_use_work_directory

# What the program writes to the terminal, from the help screen on.
tmux_start "$work" env TERM=xterm-256color DOS_DRIVE_D="$work" DOS_POLL_US=10 "$quilldex"
tmux_wait_for "HIT ESCAPE TO EXIT"
touch "$work/bytes"
tmux -L "$tmux_socket" pipe-pane -t e2e "cat >> $(printf '%q' "$work/bytes")"

holds() {
  grep -qF -- "$(printf "$1")" "$work/bytes"
}
wait_for_bytes() {
  tmux_poll 10 "the terminal to receive $2" holds "$1"
}

tmux_keys Escape
tmux_wait_for "DBF FILE DUMP UTILITY"
wait_for_bytes '\033[3 q' "the underline cursor of overwrite mode"
tmux_keys IC
wait_for_bytes '\033[1 q' "the block cursor of insert mode"
tmux_keys Escape
tmux_wait_for "Program Aborted"
status=$(tmux_wait_exit)
if [ "$status" != 0 ]; then
  echo "quilldex ended with $status" >&2
  exit 1
fi
wait_for_bytes '\033[2 q' "the terminal's own cursor style at the end"
echo "quilldex cursor shape: passed"
