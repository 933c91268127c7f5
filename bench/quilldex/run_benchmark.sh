#!/bin/bash
# Converts tables of 100,000 and 1,000,000 records of 100 bytes with
# quilldex driven through its standard input, and prints beside it the time
# of copying the same table with cp, and quilldex's peak memory.
#
# Usage: run_benchmark.sh [QUILLDEX_BINARY]
# Without a binary, an optimised build is made in build-bench-quilldex/.
# The aim: quilldex within 2 times the copy's time, and the same peak
# memory for both sizes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
runs=5

quilldex=${1:-}
if [ -z "$quilldex" ]; then
  build="$repository/build-bench-quilldex"
  cmake -S "$repository" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEND_TO_END_TESTS=OFF >/dev/null
  cmake --build "$build" --target quilldex >/dev/null
  quilldex="$build/quilldex/quilldex"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Help screen Esc, Enter in both path fields (the current directory), Enter
# on the only table, Esc on the finished screen.
printf '\033\r\r\r\033' >"$work/keys"

now_ns() { date +%s%N; }

# The best of several runs, in seconds; the output is removed between runs.
best_seconds() {
  local output=$1
  shift
  local best=""
  for _ in $(seq "$runs"); do
    rm -f "$output"
    sync
    local start end
    start=$(now_ns)
    "$@"
    end=$(now_ns)
    local elapsed=$((end - start))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# The largest resident size of one conversion, in KiB (GNU time, from
# Debian's package "time").
peak_memory_kib() {
  { /usr/bin/time -f '%M' "$quilldex" <"$work/keys" >/dev/null; } 2>&1 | tail -1
}

convert() { "$quilldex" <"$work/keys" >/dev/null; }
copy() { cp TABLE.DBF COPY.DBF; }

printf '%-10s %12s %12s %8s %16s\n' records quilldex_s cp_s ratio quilldex_peak_KiB
for records in 100000 1000000; do
  directory="$work/$records"
  mkdir -p "$directory"
  cd "$directory"
  python3 "$here/make_table.py" TABLE.DBF "$records"
  cat TABLE.DBF >/dev/null  # both start from a warm cache
  quilldex_seconds=$(best_seconds TABLE.PRN convert)
  cp_seconds=$(best_seconds COPY.DBF copy)
  rm -f TABLE.PRN COPY.DBF
  peak_kib=$(peak_memory_kib)
  ratio=$(awk -v q="$quilldex_seconds" -v c="$cp_seconds" 'BEGIN { printf "%.2f", (c > 0) ? q / c : 0 }')
  printf '%-10s %12s %12s %8s %16s\n' "$records" "$quilldex_seconds" "$cp_seconds" "$ratio" "$peak_kib"
  cd "$work"
  rm -rf "$directory"
done
echo "aim: ratio at most 2.00, peak memory the same for both sizes"
