#!/usr/bin/env bash
# Measures a resident lasergraphy printing to a file: the time from the
# request to the page's last byte for a text page (2,051 bytes) and a mode 16
# graphics page (236,108 bytes), the median of five prints each, and the
# write system calls of one print of each (strace).
# Usage: bench/lasergraphy/print_speed.sh [BUILD_DIRECTORY]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
lasergraphy="$build/lasergraphy/lasergraphy"
[ -x "$lasergraphy" ] || { echo "build first: scripts/build release" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lasergraphy-bench-XXXXXX")
mkdir -m 700 "$work/runtime"
socket_path="$work/runtime/lasergraphy/print-screen.socket"
printer="$work/printer.prn"
XDG_RUNTIME_DIR="$work/runtime" DOS_LPT1="$printer" "$lasergraphy" > /dev/null
resident=$(cat "$work/runtime/lasergraphy/lasergraphy.pid")
trap 'kill "$resident" 2>/dev/null; rm -rf -- "$work"' EXIT

median_ms() {
  local kind=$1 times=()
  for _ in 1 2 3 4 5; do times+=("$(python3 "$here/print_request.py" "$socket_path" "$printer" "$kind")"); done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

write_calls() {
  local kind=$1 trace="$work/strace-$1"
  strace -f -c -e trace=write,writev,sendto,sendmsg -o "$trace" -p "$resident" 2> /dev/null &
  local tracer=$!
  sleep 0.5
  python3 "$here/print_request.py" "$socket_path" "$printer" "$kind" > /dev/null
  sleep 0.2
  kill -INT "$tracer"
  wait "$tracer" 2> /dev/null || true
  awk '$NF == "total" { print $4 }' "$trace"
}

text_ms=$(median_ms text)
graphics_ms=$(median_ms graphics)
printf '%-36s %12s %12s\n' "" "measured" "aim"
printf '%-36s %12s %12s\n' "text page, 2,051 bytes (ms)" "$text_ms" "-"
printf '%-36s %12s %12s\n' "graphics page, 236,108 bytes (ms)" "$graphics_ms" "under 30"
if command -v strace > /dev/null; then
  printf '%-36s %12s %12s\n' "write calls, text page" "$(write_calls text)" "a few"
  printf '%-36s %12s %12s\n' "write calls, graphics page" "$(write_calls graphics)" "a few"
fi
