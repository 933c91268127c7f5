# Helpers for the end-to-end tests of lasergraphy. Set lasergraphy (the binary)
# and work (the test's own directory), then source this file:
#   install_resident              start lasergraphy with the runtime directory
#                                 $work/runtime and the printer $work/printer.prn
#   wait_for_printed_bytes SIZE   wait until the printer holds SIZE bytes
#   find_resident                 print the process id of the resident copy
#   end_resident                  end it with --stop (call it from an EXIT trap)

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

# The resident copy names itself in the process id file beside its socket.
find_resident() {
  cat "$work/runtime/lasergraphy/lasergraphy.pid" 2>/dev/null
}

end_resident() {
  [ -e "$work/runtime/lasergraphy/lasergraphy.pid" ] || return 0
  XDG_RUNTIME_DIR="$work/runtime" "$lasergraphy" --stop > /dev/null 2>&1
}
