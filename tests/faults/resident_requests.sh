#!/usr/bin/env bash
# The resident print-screen handler under bad requests and bad printers. Its
# socket and the socket's folder are its owner's alone; empty, garbled,
# truncated, oversized and slow requests print nothing and do not stop it,
# and the next good request still prints; a printer that takes nothing ends
# its job by the write deadline. A second start is refused, and the stop
# command ends the copy. Run as root, it also shows that another user cannot
# reach the socket, and that a handler refuses a request whose sender is not
# its owner even when the socket could be reached.
#   resident_requests.sh LASERGRAPHY
set -u
lasergraphy=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fault_helpers.sh"
client="$here/request_client.py"

residents=()
end_residents() {
  local pid
  for pid in "${residents[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf -- "$work"
}
trap end_residents EXIT

# start_resident RUNTIME PRINTER [COMMAND-PREFIX...]: the copy's process id
# is in $resident.
start_resident() {
  local runtime=$1 printer=$2
  shift 2
  "$@" env XDG_RUNTIME_DIR="$runtime" DOS_LPT1="$printer" DOS_PRINTER_TIMEOUT_S="${timeout_s:-10}" \
    "${resident_binary:-$lasergraphy}" > "$work/install.out" || fail "lasergraphy did not install"
  grep -qF "Lasergraphy Program is installed." "$work/install.out" || fail "no install message"
  resident=$(cat "$runtime/lasergraphy/lasergraphy.pid")
  is_running "$resident" || fail "no resident copy is running as $resident"
  residents+=("$resident")
}

# expect_refused LINE VARIABLE=VALUE...: lasergraphy does not install, and
# says LINE on standard error.
expect_refused() {
  local line=$1 status=0
  shift
  env "$@" "$lasergraphy" > "$work/refused.out" 2> "$work/refused.err" || status=$?
  [ "$status" -ne 0 ] || fail "lasergraphy installed with $*"
  grep -qF -- "$line" "$work/refused.err" || fail "with $*, lasergraphy said: $(cat "$work/refused.err")"
  [ ! -s "$work/refused.out" ] || fail "with $*, lasergraphy showed: $(cat "$work/refused.out")"
}

expect_private() {
  local path=$1 mode=$2 owner=$3
  [ "$(stat -c '%a %u' "$path")" = "$mode $owner" ] ||
    fail "$path is $(stat -c '%a, owned by %u' "$path"), not $mode, owned by $owner"
}

# wait_for_pages PRINTER LETTERS: the printer file holds one page of each
# letter, in order, within ten seconds.
wait_for_pages() {
  local printer=$1 letters=$2 letter waited=0
  : > "$work/expected.prn"
  for letter in $(echo "$letters" | grep -o .); do
    [ -e "$work/page-$letter" ] || python3 "$client" page "$letter" > "$work/page-$letter"
    cat "$work/page-$letter" >> "$work/expected.prn"
  done
  local size
  size=$(stat -c %s "$work/expected.prn")
  until [ "$(stat -c %s "$printer" 2>/dev/null || echo 0)" -ge "$size" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 100 ] || break
  done
  cmp -s "$printer" "$work/expected.prn" ||
    fail "the printer got $(stat -c %s "$printer" 2>/dev/null || echo no) bytes, not the pages $letters"
}

# A process that has ended but is not reaped yet counts as ended.
is_running() {
  [ -r "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]
}

expect_running() {
  is_running "$1" || fail "the resident handler stopped"
}

# ---- The owner's handler.
runtime="$work/runtime"
mkdir -m 700 "$runtime"
printer="$work/printer.prn"
start_resident "$runtime" "$printer"
owner_resident=$resident
socket_path="$runtime/lasergraphy/print-screen.socket"
[ -S "$socket_path" ] || fail "no request socket at $socket_path"
expect_private "$runtime/lasergraphy" 700 "$(id -u)"
expect_private "$socket_path" 600 "$(id -u)"

python3 "$client" "$socket_path" good G > /dev/null
pages=G
wait_for_pages "$printer" "$pages"

for kind in empty garbage wrong-magic wrong-version truncated length-mismatch oversized; do
  python3 "$client" "$socket_path" "$kind" > /dev/null
  expect_running "$owner_resident"
  python3 "$client" "$socket_path" good G > /dev/null
  pages+=G
  wait_for_pages "$printer" "$pages" || fail "no page after the $kind request"
done

# A good request that comes while a slow one is being waited for is taken
# once the slow one has been given up.
python3 "$client" "$socket_path" slow > "$work/slow.out" &
slow_client=$!
python3 "$client" "$socket_path" good G > /dev/null
wait "$slow_client"
grep -q '^refused' "$work/slow.out" || fail "the slow request was not given up: $(cat "$work/slow.out")"
expect_running "$owner_resident"
pages+=G
wait_for_pages "$printer" "$pages"

# ---- One copy per user, and its end.
expect_refused "a copy is already installed" XDG_RUNTIME_DIR="$runtime" DOS_LPT1="$printer"
expect_running "$owner_resident"
XDG_RUNTIME_DIR="$runtime" "$lasergraphy" --stop > "$work/stop.out" 2>&1 || fail "--stop failed: $(cat "$work/stop.out")"
! is_running "$owner_resident" || fail "the copy still runs after --stop"
[ ! -e "$socket_path" ] && [ ! -e "$runtime/lasergraphy/lasergraphy.pid" ] ||
  fail "the socket or the process id file is left: $(ls "$runtime/lasergraphy")"
XDG_RUNTIME_DIR="$runtime" "$lasergraphy" --stop > /dev/null 2>&1 && fail "--stop without a copy succeeded"

# ---- Printers that cannot print are refused at install.
expect_refused 'DOS_LPT1=bogus:thing: "bogus:" is not a kind of printer' XDG_RUNTIME_DIR="$runtime" DOS_LPT1=bogus:thing
[ ! -e bogus:thing ] && [ ! -e "$runtime/bogus:thing" ] || fail "a file bogus:thing was made"
expect_refused "no such folder $work/no/such" XDG_RUNTIME_DIR="$runtime" DOS_LPT1="$work/no/such/printer.prn"
expect_refused "command not found: no-such-printer-command" XDG_RUNTIME_DIR="$runtime" \
  DOS_LPT1="|no-such-printer-command -o raw"
expect_refused "DOS_PRINTER_TIMEOUT_S=soon" XDG_RUNTIME_DIR="$runtime" DOS_LPT1="$printer" DOS_PRINTER_TIMEOUT_S=soon

# ---- A printer that takes nothing: the first job ends by the deadline, the
# next one prints. The command blocks on its first job only.
blocking_runtime="$work/blocking"
mkdir -m 700 "$blocking_runtime"
blocked_printer="$work/blocked.prn"
timeout_s=0.5 start_resident "$blocking_runtime" \
  "|if [ -e '$work/blocked-once' ]; then cat >> '$blocked_printer'; else touch '$work/blocked-once'; exec sleep 60; fi"
blocking_resident=$resident
blocking_socket="$blocking_runtime/lasergraphy/print-screen.socket"
python3 "$client" "$blocking_socket" good A > /dev/null
sleep 1.5  # the deadline of the first job is 0.5 s
python3 "$client" "$blocking_socket" good B > /dev/null
wait_for_pages "$blocked_printer" B
XDG_RUNTIME_DIR="$blocking_runtime" "$lasergraphy" --stop > /dev/null || fail "cannot stop the blocking copy"
! is_running "$blocking_resident" || fail "the blocking copy still runs"

if [ "$(id -u)" != 0 ]; then
  echo "lasergraphy requests: passed (the checks of other users need root)"
  exit 0
fi

# ---- Other users.
# Debian's own python3: the user's PATH may lead to one only root can run.
other_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
other_python=/usr/bin/python3
chmod 711 "$work"
# The other user runs copies of the client and of lasergraphy in the test's
# folder: the checkout may sit in a folder only its owner can enter.
other_client="$work/request_client.py"
other_lasergraphy="$work/lasergraphy"
cp "$client" "$other_client"
cp "$lasergraphy" "$other_lasergraphy"
chmod 644 "$other_client"
chmod 755 "$other_lasergraphy"
"${other_user[@]}" "$other_python" "$other_client" page N > /dev/null 2>&1 && "${other_user[@]}" test -x "$other_lasergraphy" ||
  skip "the user nobody cannot run $other_python $other_client or $other_lasergraphy (is $work reachable?)"

# Another user cannot reach the owner's socket.
runtime="$work/runtime-again"
mkdir -m 700 "$runtime"
start_resident "$runtime" "$printer"
socket_path="$runtime/lasergraphy/print-screen.socket"
"${other_user[@]}" "$other_python" "$other_client" "$socket_path" good N > "$work/other.out" 2>&1
grep -q '^taken' "$work/other.out" && fail "another user reached the socket: $(cat "$work/other.out")"
grep -q '^refused' "$work/other.out" || fail "the other user's client did not run: $(cat "$work/other.out")"
python3 "$client" "$socket_path" good G > /dev/null
pages+=G
wait_for_pages "$printer" "$pages"

# A handler of that user refuses root, who can reach any socket.
mkdir "$work/nobody"
chown nobody:nogroup "$work/nobody"
"${other_user[@]}" mkdir -m 700 "$work/nobody/runtime"
resident_binary=$other_lasergraphy start_resident "$work/nobody/runtime" "$work/nobody/printer.prn" "${other_user[@]}"
other_socket="$work/nobody/runtime/lasergraphy/print-screen.socket"
expect_private "$other_socket" 600 "$(id -u nobody)"
python3 "$client" "$other_socket" good R > /dev/null
"${other_user[@]}" "$other_python" "$other_client" "$other_socket" good N > /dev/null
wait_for_pages "$work/nobody/printer.prn" N
expect_running "$resident"

echo "lasergraphy requests: passed"
