#!/bin/sh
# Installs lasergraphy with a private runtime directory and a file as its
# printer, prints a text screen over the request socket, checks that a
# malformed request leaves the handler printing, and ends the resident copy.
#   end_to_end_print.sh LASERGRAPHY
set -u
lasergraphy=$1
here=$(dirname "$0")
client="$here/print_request_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/lasergraphy-e2e-XXXXXX")
. "$here/resident_helpers.sh"

cleanup() {
  end_resident
  rm -rf "$work"
}
trap cleanup EXIT

install_resident > "$work/install.out"
status=$?
[ "$status" -eq 0 ] || fail "install ended with exit code $status"

printf '\r\nVeltrix'"'"'s Lasergraphy Program is installed.\r\nYou can now print HP-2 Laser graphics and text.\r\n' \
  > "$work/install.expected"
cmp "$work/install.out" "$work/install.expected" || fail "install message differs"

resident_pid=$(find_resident)
[ -n "$resident_pid" ] || fail "no resident copy is running"

socket_path="$work/runtime/lasergraphy/print-screen.socket"
[ -S "$socket_path" ] || fail "no request socket at $socket_path"
[ "$(stat -c %a "$work/runtime/lasergraphy")" = 700 ] || fail "the socket's directory is not private"
[ "$(stat -c %a "$socket_path")" = 600 ] || fail "the socket is not private"

python3 "$client" send-text "$socket_path" || fail "cannot send the text screen"
wait_for_printed_bytes 2051
python3 "$client" check-pages "$work/printer.prn" 1 || fail "first page"

python3 "$client" send-malformed "$socket_path" || fail "cannot send the malformed request"
python3 "$client" send-text "$socket_path" || fail "cannot send the second text screen"
wait_for_printed_bytes 4102
python3 "$client" check-pages "$work/printer.prn" 2 || fail "second page"

XDG_RUNTIME_DIR="$work/runtime" "$lasergraphy" --stop > /dev/null || fail "cannot end the resident copy"
[ ! -e "$socket_path" ] || fail "the socket is left after --stop"
