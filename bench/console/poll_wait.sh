#!/usr/bin/env bash
# Measures a program waiting for a key at the default poll cost of 40
# microseconds: the longest counted wait (451,108 keyboard polls, about 18 s)
# and the moving "Press any key to continue" prompt (230 positions of 444
# polls, about 4.1 s), each with keys from a pipe and in a terminal, and the
# response to a key typed during the wait. Prints the share of a core and
# the wakeups a second while waiting, beside the aim and the baseline: the
# figures of BASELINE_BUILD when given, else those recorded before the
# keyboard's polls were paid in rests (an 8 ms pacer, 125 wakeups a second).
# Usage: bench/console/poll_wait.sh [BUILD_DIRECTORY [BASELINE_BUILD]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
baseline_build=${2:-}
program="$build/bench/poll_wait"
[ -x "$program" ] || { echo "build first: scripts/build release" >&2; exit 1; }

# Recorded on this machine (15 cores shared, load about 6).
declare -A recorded=(
  [wait pipe]="18.05 0.606 125.0 -" [wait terminal]="18.05 0.642 125.0 -"
  [idle pipe]="4.09 0.872 124.9 -" [idle terminal]="4.09 1.401 124.8 -"
  [key pipe]="1.50 0.939 125.0 1.3" [key terminal]="1.50 1.092 125.1 1.5"
)

measure() {  # PROGRAM CASE INPUT
  local mode=$2
  local key=()
  [ "$mode" = key ] && { mode=wait; key=(3); }
  python3 "$here/poll_wait.py" "$1" "$mode" "$3" "${key[@]}"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-20s %-28s %-28s %s\n' "" "measured" "baseline" "aim"
printf '%-20s %-28s %-28s %s\n' "" "s    % core  wakeups/s  key ms" "s    % core  wakeups/s  key ms" ""
for case in "wait pipe" "wait terminal" "idle pipe" "idle terminal" "key pipe" "key terminal"; do
  read -r -a now <<< "$(measure "$program" $case)"
  if [ -n "$baseline_build" ]; then
    read -r -a before <<< "$(measure "$baseline_build/bench/poll_wait" $case)"
  else
    read -r -a before <<< "${recorded[$case]}"
  fi
  case $case in
    wait*) aim="18.04 s, 0.1 %, 20/s" ;;
    idle*) aim="4.09 s, 0.1 %, 20/s" ;;
    key*) aim="0.1 %, 20/s, key < 50 ms" ;;
  esac
  printf '%-20s %-6s %-7s %-10s %-6s %-6s %-7s %-10s %-6s %s\n' "$case" "${now[@]}" "${before[@]}" "$aim"
done
