#!/usr/bin/env bash
# The resident print-screen handler under bad requests. Its socket and the
# socket's folder are its owner's alone; empty, garbled, truncated,
# oversized and slow requests print nothing and do not stop it, and the next
# good request still prints. Run as root, it also shows that another user
# cannot reach the socket, and that a handler refuses a request whose
# sender is not its owner even when the socket could be reached.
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

# The resident copy runs our binary with the runtime folder given.
resident_of() {
  local runtime=$1 process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$lasergraphy" ] || continue
    tr '\0' '\n' < "$process/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime" || continue
    echo "${process#/proc/}"
    return
  done
}

# start_resident RUNTIME PRINTER [COMMAND-PREFIX...]
start_resident() {
  local runtime=$1 printer=$2
  shift 2
  "$@" env XDG_RUNTIME_DIR="$runtime" DOS_LPT1="$printer" "$lasergraphy" > "$work/install.out" ||
    fail "lasergraphy did not install"
  grep -qF "Lasergraphy Program is installed." "$work/install.out" || fail "no install message"
  resident=$(resident_of "$runtime")
  [ -n "$resident" ] || fail "no resident copy is running"
  residents+=("$resident")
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

expect_running() {
  kill -0 "$1" 2>/dev/null || fail "the resident handler stopped"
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

if [ "$(id -u)" != 0 ]; then
  echo "lasergraphy requests: passed (the checks of other users need root)"
  exit 0
fi

# ---- Other users.
# Debian's own python3: the user's PATH may lead to one only root can run.
other_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
other_python=/usr/bin/python3
chmod 711 "$work"

# Another user cannot reach the owner's socket.
"${other_user[@]}" "$other_python" "$client" "$socket_path" good N > "$work/other.out"
grep -q '^refused' "$work/other.out" || fail "another user reached the socket: $(cat "$work/other.out")"
python3 "$client" "$socket_path" good G > /dev/null
pages+=G
wait_for_pages "$printer" "$pages"

# A handler of that user refuses root, who can reach any socket.
mkdir "$work/nobody"
chown nobody:nogroup "$work/nobody"
"${other_user[@]}" mkdir -m 700 "$work/nobody/runtime"
start_resident "$work/nobody/runtime" "$work/nobody/printer.prn" "${other_user[@]}"
other_socket="$work/nobody/runtime/lasergraphy/print-screen.socket"
expect_private "$other_socket" 600 "$(id -u nobody)"
python3 "$client" "$other_socket" good R > /dev/null
"${other_user[@]}" "$other_python" "$client" "$other_socket" good N > /dev/null
wait_for_pages "$work/nobody/printer.prn" N
expect_running "$resident"

echo "lasergraphy requests: passed"
