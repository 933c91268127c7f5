#!/usr/bin/env bash
# Measures the longest counted wait: 451,108 keyboard polls at the default
# cost of 40 microseconds should last about 18 s while the program rests in
# the operating system (under 1% of one CPU core).
# Usage: bench/console/poll_wait.sh [BUILD_DIRECTORY]
set -euo pipefail
build=${1:-$(dirname "$0")/../../build/release}
program="$build/bench/poll_wait"
[ -x "$program" ] || { echo "build first: scripts/build release" >&2; exit 1; }

TIMEFORMAT='%R %U %S'
# Keys come from a pipe that stays open and silent for the whole wait.
read -r real user system < <({ time DOS_POLL_US=40 "$program" < <(sleep 60) >/dev/null; } 2>&1)
cpu_percent=$(awk -v r="$real" -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", 100 * (u + s) / r }')

printf '%-34s %12s %12s\n' "" "measured" "target"
printf '%-34s %12s %12s\n' "wait of 451,108 polls (s)" "$real" "about 18"
printf '%-34s %12s %12s\n' "CPU while waiting (% of a core)" "$cpu_percent" "under 1"
