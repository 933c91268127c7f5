#!/bin/bash
# quilldex in a real terminal during a long conversion: "Working . . ." and
# the "Memo field" texts show while it runs, not only once it has finished.
# The tables are sparse: millions of records, with and without a memo field.
#
# Usage: working_screen.sh QUILLDEX TMUX_SESSION_HELPERS
set -euo pipefail

quilldex=$1
source "$2"

tmux_use_work_directory

# make_table FILE RECORDS FIELD...: a sparse table whose fields are given
# as NAME:TYPE:WIDTH.
make_table() {
  python3 - "$@" <<'PYTHON'
import struct, sys

path, records, fields = sys.argv[1], int(sys.argv[2]), [field.split(":") for field in sys.argv[3:]]
header_length = 32 + 32 * len(fields) + 1
record_length = 1 + sum(int(width) for _, _, width in fields)
with open(path, "wb") as table:
    table.write(struct.pack("<BBBBIHH20x", 0x03, 126, 12, 31, records, header_length, record_length))
    for name, kind, width in fields:
        table.write(struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), int(width), 0))
    table.write(b"\r")
    table.truncate(header_length + records * record_length)
PYTHON
}

# convert_showing FOLDER TEXT [COMMAND...]: converts the one table of FOLDER
# and fails unless TEXT shows while the conversion runs; COMMAND, if given,
# runs quilldex.
convert_showing() {
  local folder=$1 text=$2
  shift 2
  rm -f "$work"/OUT/*
  tmux_start "$work" env DOS_DRIVE_D="$work" DOS_POLL_US=10 "$@" "$quilldex"
  tmux_wait_for "HIT ESCAPE TO EXIT"
  tmux_keys Escape
  tmux_wait_for "DBF FILE DUMP UTILITY"
  tmux_keys "D:\\$folder" Enter 'D:\OUT' Enter
  tmux_wait_for "Select DBF File"
  tmux_keys Enter
  tmux_wait_for "$text" 20
  if tmux_shows "QUILLDEX has finished"; then
    echo "the conversion ended before its screen could be seen; the test needs a longer table" >&2
    exit 1
  fi
  tmux_wait_for "QUILLDEX has finished reformatting the file you asked for." 120
  tmux_keys Escape
  status=$(tmux_wait_exit)
  [ "$status" = 0 ] || { echo "quilldex ended with $status" >&2; exit 1; }
  tmux_stop
}

mkdir -p "$work/PLAIN" "$work/MEMO" "$work/OUT"
make_table "$work/PLAIN/PLAIN.DBF" 20000000 A:C:1
make_table "$work/MEMO/MEMO.DBF" 10000000 A:C:1 M:M:10

# A table converts in a tenth of a second or two; to be watched, it
# converts on one processor beside a busy loop of higher priority, both
# started in the terminal's session so that the priorities count.
processor=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
slowed=(bash -c 'timeout 60 taskset -c "$0" bash -c "while :; do :; done" & loop=$!
  taskset -c "$0" nice -n 10 "$@"; status=$?; kill "$loop"; exit "$status"' "$processor")
convert_showing PLAIN "Working . . ." "${slowed[@]}"
convert_showing MEMO "Memo fieldMemo field" "${slowed[@]}"
echo "quilldex working screen: ok"
