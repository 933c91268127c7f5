#!/bin/bash
# quilldex in a real terminal: the help screen, Esc, a source and a
# destination path typed in, a table picked from the list, the finished
# screen, Esc, the final screen; the .PRN file holds the expected bytes.
#
# Usage: end_to_end.sh QUILLDEX TMUX_SESSION_HELPERS REAL_TABLES_DIRECTORY
set -euo pipefail

quilldex=$1
source "$2"
tables=$3

tmux_use_work_directory

mkdir -p "$work/IN" "$work/OUT"
cp "$tables/CITIES.DBF" "$tables/PEOPLE.DBF" "$tables/PEOPLE.DBT" "$work/IN/"

tmux_start "$work" env DOS_DRIVE_D="$work" DOS_POLL_US=10 "$quilldex"
tmux_wait_for "HIT ESCAPE TO EXIT"
tmux_keys x
tmux_wait_for "HIT ESCAPE TO EXIT"
tmux_keys Escape
tmux_wait_for "DBF FILE DUMP UTILITY"

tmux_keys 'D:\IN' Enter
tmux_keys 'd:\out' Enter
tmux_wait_for "Select DBF File"
tmux_wait_for "CITIES.DBF"
tmux_screen | grep -qF "PEOPLE.DBF"
tmux_keys Down
tmux_keys Enter

tmux_wait_for "QUILLDEX has finished reformatting the file you asked for."
tmux_keys Escape
tmux_wait_for "QUILLDEX has finished."
status=$(tmux_wait_exit)
if [ "$status" != 0 ]; then
  echo "quilldex ended with $status" >&2
  exit 1
fi
if ! cmp "$work/OUT/PEOPLE.PRN" "$tables/PEOPLE.PRN"; then
  echo "PEOPLE.PRN differs from the expected lines" >&2
  exit 1
fi
echo "quilldex end to end: 1 passed, 0 failed"
