# Helpers for the end-to-end tests of lasergraphy. Set lasergraphy (the binary)
# and work (the test's own directory), then source this file:
#   install_resident              start lasergraphy with the runtime directory
#                                 $work/runtime and the printer $work/printer.prn
#   wait_for_printed_bytes SIZE   wait until the printer holds SIZE bytes
#   find_resident                 print the process id of the resident copy
#   end_resident                  end it (call it from an EXIT trap)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

install_resident() {
  mkdir -m 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" DOS_LPT1="$work/printer.prn" "$lasergraphy"
}

printed_bytes() {
  stat -c %s "$work/printer.prn" 2>/dev/null || echo 0
}

# Waits for at most ten seconds.
wait_for_printed_bytes() {
  tries=0
  while [ "$(printed_bytes)" -lt "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the printer got $(printed_bytes) bytes, not $1"
    sleep 0.1
  done
}

# The resident copy is the one running our binary with our runtime directory.
find_resident() {
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$(readlink -f "$lasergraphy")" ] || continue
    tr '\0' '\n' < "$process/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$work/runtime" || continue
    echo "${process#/proc/}"
  done
}

end_resident() {
  for pid in $(find_resident); do kill "$pid"; done
}
