#!/bin/sh
# What lasergraphy --status tells: no copy; a copy, its printer and its
# last jobs, among them a print that failed because the printer's folder was
# removed after the install, with the reason. Then --stop during a print
# that its printer holds ends the copy within a second and ends the printer
# command with it.
#   end_to_end_status.sh LASERGRAPHY
set -u
lasergraphy=$1
here=$(dirname "$0")
client="$here/print_request_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/lasergraphy-status-XXXXXX")
. "$here/resident_helpers.sh"

cleanup() {
  end_resident
  rm -rf "$work"
}
trap cleanup EXIT

socket_path="$work/runtime/lasergraphy/print-screen.socket"

# status: runs lasergraphy --status into $work/status, its exit code in $status.
status() {
  status=0
  XDG_RUNTIME_DIR="$work/runtime" "$lasergraphy" --status > "$work/status" 2>&1 || status=$?
}

expect_status_line() {
  grep -qF -- "$1" "$work/status" || fail "--status does not say: $1; it says: $(cat "$work/status")"
}

mkdir -m 700 "$work/runtime"
status
[ "$status" -eq 1 ] || fail "--status without a copy ended with exit code $status"
expect_status_line "lasergraphy: no copy is installed"

mkdir "$work/printed"
printer="$work/printed/screens.prn"
XDG_RUNTIME_DIR="$work/runtime" DOS_LPT1="$printer" "$lasergraphy" > /dev/null || fail "cannot install"
status
[ "$status" -eq 0 ] || fail "--status with a copy ended with exit code $status"
expect_status_line "lasergraphy: a copy is installed, process $(find_resident)"
expect_status_line "printer: $printer"
expect_status_line "last jobs: none yet"

python3 "$client" send-text "$socket_path" || fail "cannot send the text screen"
tries=0
until [ "$(stat -c %s "$printer" 2>/dev/null)" = 2051 ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || fail "the first screen was not printed"
  sleep 0.1
done
rm -r "$work/printed"
python3 "$client" send-text "$socket_path" || fail "cannot send the second text screen"
tries=0
until status && grep -q FAILED "$work/status"; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || fail "--status shows no failed print: $(cat "$work/status")"
  sleep 0.1
done
expect_status_line "2051 bytes  printed"
expect_status_line "0 bytes  FAILED: no such folder $work/printed"
[ "$(grep -c 'bytes  ' "$work/status")" = 2 ] || fail "--status does not show two jobs: $(cat "$work/status")"

XDG_RUNTIME_DIR="$work/runtime" "$lasergraphy" --stop > /dev/null || fail "cannot end the first copy"
[ ! -e "$work/runtime/lasergraphy/lasergraphy.jobs" ] || fail "the job record is left after --stop"

# A command that takes the page and never ends holds the print until the
# printer deadline; the stop does not wait for it.
marker="sleep 31.$$"
# command_runs: a process runs the printer command.
command_runs() {
  for command_line in /proc/[0-9]*/cmdline; do
    [ "$(tr '\0' ' ' < "$command_line" 2> /dev/null)" = "$marker " ] && return 0
  done
  return 1
}
XDG_RUNTIME_DIR="$work/runtime" DOS_LPT1="|exec $marker" DOS_PRINTER_TIMEOUT_S=60 "$lasergraphy" > /dev/null ||
  fail "cannot install the copy with a printer command"
python3 "$client" send-text "$socket_path" || fail "cannot send the screen to the printer command"
tries=0
until command_runs; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || fail "the printer command did not start"
  sleep 0.1
done
started=$(date +%s%N)
XDG_RUNTIME_DIR="$work/runtime" timeout 5 "$lasergraphy" --stop > "$work/stop.out" 2>&1 ||
  fail "--stop during a held print failed: $(cat "$work/stop.out")"
took_ms=$((($(date +%s%N) - started) / 1000000))
[ "$took_ms" -lt 1000 ] || fail "--stop during a held print took $took_ms ms"
! command_runs || fail "the printer command outlived the copy"
status
[ "$status" -eq 1 ] || fail "--status after the stop ended with exit code $status"
