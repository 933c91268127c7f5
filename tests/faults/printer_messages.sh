#!/usr/bin/env bash
# A print command that fails in a real terminal: its own words and the
# reason never reach the screen; they follow on standard error, one line
# each, once the program has ended.
#   printer_messages.sh ZOR ZOR.DAT TMUX-HELPERS
set -u
zor=$1
network=$2
source "$(dirname "$0")/fault_helpers.sh"
source "$3"
trap 'tmux_stop; rm -rf "$work"' EXIT

folder="$work/zor"
mkdir "$folder"
cp "$network" "$folder/ZOR.DAT"

tmux_start "$folder" sh -c "DOS_POLL_US=0 DOS_LPT1='|no-such-print-command -o raw' TERM=xterm-256color '$zor' 2> '$work/stderr'"
tmux_wait_for "ZOR = Roadwise" || exit 1
tmux_keys 1 a b y P
tmux_wait_for "printer ERROR, turn printer ON and try again" || exit 1
if tmux_shows "not found"; then
  echo "the print command's message reached the screen" >&2
  tmux_screen >&2
  exit 1
fi
tmux_keys x 0 0
code=$(tmux_wait_exit) || exit 1
[ "$code" = 0 ] || { echo "exit code $code, expected 0" >&2; exit 1; }
grep -q "^zor: printer |no-such-print-command -o raw: .*not found" "$work/stderr" ||
  { echo "no printer message after the end: $(cat "$work/stderr")" >&2; exit 1; }
echo "printer messages: ok"
