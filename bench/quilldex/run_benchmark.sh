#!/bin/bash
# Converts tables of 100,000 and 1,000,000 records of 100 bytes (a memo
# field, C, N, D and L fields, 1 in 101 records deleted) with quilldex
# driven through a pipe, and prints beside it, on the same table in the same
# run: cp and dd bs=128k copying the table to a new file, and the peers
# pgdbf and dbview (Debian packages of those names) converting it. Each time
# is the best of several runs (quilldex, cp and dd taking turns), with the
# table in the page cache; quilldex's time has the time of its screens taken
# off (the same keys on a table of the same fields without records). Also
# quilldex's peak memory.
#
# Usage: run_benchmark.sh [QUILLDEX_BINARY]
# Without a binary, an optimised build is made in build-bench-quilldex/.
# The aim: quilldex at most 1.5 times cp, and a peak memory under 8 MB that
# is the same for both sizes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
runs=${RUNS:-9}

quilldex=${1:-}
if [ -z "$quilldex" ]; then
  build="$repository/build-bench-quilldex"
  cmake -S "$repository" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEND_TO_END_TESTS=OFF >/dev/null
  cmake --build "$build" --target quilldex >/dev/null
  quilldex="$build/quilldex/quilldex"
fi
quilldex=$(realpath "$quilldex")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Help screen Esc, Enter in both path fields (the current directory), Enter
# on the table (the first in the list), Esc on the finished screen.
keys=$'\e\r\r\r\e'

now_ns() { date +%s%N; }

# The best time of each measurement, in nanoseconds, into the array `best`.
# The measurements take turns, so that each round meets the machine in the
# same state. Each is NAME:FOLDER:OUTPUT:FUNCTION; OUTPUT is removed first.
declare -A best
measure_in_turn() {
  best=()
  local measurement name folder output function start end elapsed
  for _ in $(seq "$runs"); do
    for measurement in "$@"; do
      IFS=: read -r name folder output function <<<"$measurement"
      cd "$folder"
      rm -f "$output"
      cat TABLE.DBF TABLE.DBT >/dev/null # the system may have let some of it go since the last run
      start=$(now_ns)
      "$function"
      end=$(now_ns)
      elapsed=$((end - start))
      if [ -z "${best[$name]:-}" ] || [ "$elapsed" -lt "${best[$name]}" ]; then best[$name]=$elapsed; fi
    done
  done
}

convert() { printf '%s' "$keys" | "$quilldex" >/dev/null; }
copy_cp() { cp TABLE.DBF COPY.DBF; }
copy_dd() { dd if=TABLE.DBF of=COPY.DBF bs=128k status=none; }
peer_pgdbf() { pgdbf -m TABLE.DBT TABLE.DBF >TABLE.SQL; }
peer_dbview() { dbview -b -t TABLE.DBF >TABLE.TXT; }

seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

# The largest resident size of one conversion, in KiB (GNU time, Debian's
# package "time").
peak_memory_kib() {
  { printf '%s' "$keys" | /usr/bin/time -f '%M' "$quilldex" >/dev/null; } 2>&1 | tail -1
}

# A peer that is not installed shows "-".
peer_column() {
  local command=$1 function=$2 output=$3 cp_ns=$4
  if command -v "$command" >/dev/null; then
    measure_in_turn "$command:$PWD:$output:$function"
    printf '%s (%s)' "$(seconds "${best[$command]}")" "$(ratio "${best[$command]}" "$cp_ns")"
  else
    printf -- '-'
  fi
}

printf '%-9s %16s %8s %16s %16s %16s %10s\n' records "quilldex (x cp)" cp "dd (x cp)" "pgdbf (x cp)" \
  "dbview (x cp)" peak_KiB
for records in 100000 1000000; do
  directory="$work/$records"
  mkdir -p "$directory/table" "$directory/empty"
  python3 "$here/make_table.py" "$directory/table/TABLE.DBF" "$records" "$directory/empty/TABLE.DBF"

  cat "$directory/table/TABLE.DBF" "$directory/table/TABLE.DBT" >/dev/null
  measure_in_turn "screens:$directory/empty:TABLE.PRN:convert" "convert:$directory/table:TABLE.PRN:convert" \
    "cp:$directory/table:COPY.DBF:copy_cp" "dd:$directory/table:COPY.DBF:copy_dd"
  cd "$directory/table"
  cp_ns=${best[cp]}
  dd_ns=${best[dd]}
  quilldex_ns=$((best[convert] - best[screens]))
  pgdbf=$(peer_column pgdbf peer_pgdbf TABLE.SQL "$cp_ns")
  dbview=$(peer_column dbview peer_dbview TABLE.TXT "$cp_ns")
  rm -f TABLE.PRN COPY.DBF TABLE.SQL TABLE.TXT
  peak_kib=$(peak_memory_kib)
  printf '%-9s %16s %8s %16s %16s %16s %10s\n' "$records" \
    "$(seconds "$quilldex_ns") ($(ratio "$quilldex_ns" "$cp_ns"))" "$(seconds "$cp_ns")" \
    "$(seconds "$dd_ns") ($(ratio "$dd_ns" "$cp_ns"))" "$pgdbf" "$dbview" "$peak_kib"
  cd "$work"
  rm -rf "$directory"
done
echo "screens taken off quilldex: the same keys on a table without records"
echo "aim: quilldex at most 1.50 x cp; peak memory under 8192 KiB and the same for both sizes"
