#!/bin/bash
# Converts tables of three shapes with quilldex driven through a pipe and
# prints beside it, in the same run, cp copying a file of the output's size
# (quilldex's own output) to a new file: narrow tables of 20-byte records
# and memo tables of 100-byte records with a memo field, of 100,000,
# 1,000,000 and 10,000,000 records, and wide tables of 1024-byte records, of
# 100,000 and 1,000,000 records (make_table.py tells the fields). Each time
# is the best of several runs taking turns, every output fresh (removed
# before its run) and the files read into the page cache first; quilldex's
# time has the time of its screens taken off (the same keys on a table of
# the same fields without records). Also quilldex's peak memory.
#
# Usage: run_benchmark.sh [QUILLDEX_BINARY [BASELINE_BINARY]]
# Without a binary, an optimised build is made in build-bench-quilldex/.
# A baseline binary (an earlier build, say) is timed in the same turns and
# its output compared with quilldex's byte for byte.
# RUNS (default 7) sets the number of runs, SHAPES (default "narrow memo
# wide") the shapes, SIZES (default "100000 1000000 10000000") the sizes,
# of which wide tables skip 10,000,000. PEERS=1 adds, for memo tables, dd
# bs=128k copying the table and the Debian peers pgdbf and dbview
# converting it.
# The aim: quilldex at most 1.00 times cp, and a peak memory under 8192 KiB
# that is the same for every size.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
runs=${RUNS:-7}
shapes=${SHAPES:-narrow memo wide}
sizes=${SIZES:-100000 1000000 10000000}
peers=${PEERS:-0}

quilldex=${1:-}
if [ -z "$quilldex" ]; then
  build="$repository/build-bench-quilldex"
  cmake -S "$repository" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEND_TO_END_TESTS=OFF >/dev/null
  cmake --build "$build" --target quilldex >/dev/null
  quilldex="$build/quilldex/quilldex"
fi
quilldex=$(realpath "$quilldex")
baseline=${2:-}
[ -z "$baseline" ] || baseline=$(realpath "$baseline")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Help screen Esc, Enter in both path fields (the current directory), Enter
# on the table (the first in the list), Esc on the finished screen.
keys=$'\e\r\r\r\e'

now_ns() { date +%s%N; }

# The best time of each measurement, in nanoseconds, into the array `best`.
# The measurements take turns, so that each round meets the machine in the
# same state. Each is NAME:FOLDER:OUTPUT:INPUT:FUNCTION; OUTPUT is removed
# and INPUT read (the system may have let some of it go since the last run)
# before FUNCTION runs in FOLDER.
declare -A best
measure_in_turn() {
  best=()
  local measurement name folder output input function start end elapsed
  for _ in $(seq "$runs"); do
    for measurement in "$@"; do
      IFS=: read -r name folder output input function <<<"$measurement"
      cd "$folder"
      rm -f "$output"
      cat "$input" >/dev/null
      start=$(now_ns)
      "$function"
      end=$(now_ns)
      elapsed=$((end - start))
      if [ -z "${best[$name]:-}" ] || [ "$elapsed" -lt "${best[$name]}" ]; then best[$name]=$elapsed; fi
    done
  done
}

convert() { printf '%s' "$keys" | "$quilldex" >/dev/null; }
convert_baseline() { printf '%s' "$keys" | "$baseline" >/dev/null; }
copy_cp() { cp SOURCE.PRN COPY.PRN; }
copy_dd() { dd if=TABLE.DBF of=COPY.DBF bs=128k status=none; }
peer_pgdbf() { pgdbf -m TABLE.DBT TABLE.DBF >TABLE.SQL; }
peer_dbview() { dbview -b -t TABLE.DBF >TABLE.TXT; }

seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
megabytes() { awk -v bytes="$1" 'BEGIN { printf "%.0f", bytes / 1e6 }'; }

# The largest resident size of one conversion by BINARY, in KiB (GNU time,
# Debian's package "time").
peak_memory_kib() {
  rm -f TABLE.PRN
  { printf '%s' "$keys" | /usr/bin/time -f '%M' "$1" >/dev/null; } 2>&1 | tail -1
}

# A peer that is not installed shows "-".
peer_column() {
  local command=$1 function=$2 output=$3 cp_ns=$4
  if command -v "$command" >/dev/null; then
    measure_in_turn "$command:$PWD:$output:TABLE.DBF:$function"
    printf '%s (%s)' "$(seconds "${best[$command]}")" "$(ratio "${best[$command]}" "$cp_ns")"
  else
    printf -- '-'
  fi
}

row_format='%-7s %9s %7s %9s %7s %6s %9s %6s %14s %9s %9s\n'
# shellcheck disable=SC2059
printf "$row_format" shape records out_MB quilldex cp x_cp peak_KiB aim "baseline(x_cp)" base_KiB same_bytes
declare -A peaks
for shape in $shapes; do
  for records in $sizes; do
    if [ "$shape" = wide ] && [ "$records" -gt 1000000 ]; then continue; fi
    directory="$work/$shape-$records"
    mkdir -p "$directory/table" "$directory/empty"
    python3 "$here/make_table.py" --shape "$shape" "$directory/table/TABLE.DBF" "$records" \
      "$directory/empty/TABLE.DBF"
    cd "$directory/table"
    printf '%s' "$keys" | "$quilldex" >/dev/null
    mv TABLE.PRN SOURCE.PRN
    output_bytes=$(stat -c %s SOURCE.PRN)
    same=-
    baseline_column=-
    baseline_peak=-
    turns=("screens:$directory/empty:TABLE.PRN:TABLE.DBF:convert"
      "convert:$directory/table:TABLE.PRN:TABLE.DBF:convert"
      "cp:$directory/table:COPY.PRN:SOURCE.PRN:copy_cp")
    if [ -n "$baseline" ]; then
      printf '%s' "$keys" | "$baseline" >/dev/null
      if cmp -s TABLE.PRN SOURCE.PRN; then same=yes; else same=NO; fi
      turns+=("baseline_screens:$directory/empty:TABLE.PRN:TABLE.DBF:convert_baseline"
        "baseline:$directory/table:TABLE.PRN:TABLE.DBF:convert_baseline")
    fi
    measure_in_turn "${turns[@]}"
    cd "$directory/table"
    cp_ns=${best[cp]}
    quilldex_ns=$((best[convert] - best[screens]))
    if [ -n "$baseline" ]; then
      baseline_ns=$((best[baseline] - best[baseline_screens]))
      baseline_column="$(seconds "$baseline_ns") ($(ratio "$baseline_ns" "$cp_ns"))"
      baseline_peak=$(peak_memory_kib "$baseline")
    fi
    peak_kib=$(peak_memory_kib "$quilldex")
    peaks[$shape]="${peaks[$shape]:-} $peak_kib"
    x_cp=$(ratio "$quilldex_ns" "$cp_ns")
    aim=$(awk -v x="$x_cp" -v peak="$peak_kib" 'BEGIN { print (x <= 1.0 && peak < 8192) ? "met" : "MISSED" }')
    # shellcheck disable=SC2059
    printf "$row_format" "$shape" "$records" "$(megabytes "$output_bytes")" "$(seconds "$quilldex_ns")" \
      "$(seconds "$cp_ns")" "$x_cp" "$peak_kib" "$aim" "$baseline_column" "$baseline_peak" "$same"
    if [ "$peers" = 1 ] && [ "$shape" = memo ]; then
      measure_in_turn "dd:$directory/table:COPY.DBF:TABLE.DBF:copy_dd"
      echo "  dd of the table $(seconds "${best[dd]}") ($(ratio "${best[dd]}" "$cp_ns") x cp)," \
        "pgdbf $(peer_column pgdbf peer_pgdbf TABLE.SQL "$cp_ns")," \
        "dbview $(peer_column dbview peer_dbview TABLE.TXT "$cp_ns")"
    fi
    cd "$work"
    rm -rf "$directory"
  done
done
for shape in $shapes; do
  echo "$shape: peak KiB by size:${peaks[$shape]}"
done
echo "times in seconds, best of $runs; screens taken off quilldex: the same keys on a table without records"
echo "aim: quilldex at most 1.00 x cp of a file of the output's size; peak memory under 8192 KiB, the same for every size"
echo "load: $(cat /proc/loadavg)"
