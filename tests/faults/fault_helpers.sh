# shellcheck shell=bash
# Helpers of the fault tests. Source this file; it makes $work, a fresh
# directory that is removed when the test ends, and gives:
#   fail MESSAGE...                     end the test as failed
#   skip MESSAGE...                     end the test as skipped (exit code 77)
#   run_piped DIRECTORY KEYS COMMAND... run a program in DIRECTORY with KEYS
#                                       as its keyboard; its last screen goes
#                                       to $work/screen, its exit code to
#                                       $exit_code
#   file_limit_kib=N run_piped ...      the same with files limited to N KiB,
#                                       as a disk that fills up
#   expect_exit_code CODE
#   expect_screen TEXT                  the last screen shows TEXT
#   expect_same_file FILE COPY          FILE still holds what COPY holds
#   expect_only_entries FOLDER NAME...  FOLDER holds these names, no others
#   dos_text LINE...                    the lines with CR LF line ends

work=$(mktemp -d "${TMPDIR:-/tmp}/faults-XXXXXX")
trap 'rm -rf -- "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

# The keys are in a file, so that every one of them is there when the
# program first looks: the counted waits then never run out. A program that
# writes past the file limit must get an error from the write, as on a full
# disk: the platform ignores the signal that would otherwise end it.
run_piped() {
  local directory=$1 keys=$2
  shift 2
  printf '%s' "$keys" > "$work/keys"
  exit_code=0
  (
    cd "$directory" || exit 99
    if [ -n "${file_limit_kib:-}" ]; then
      ulimit -f "$file_limit_kib"
    fi
    DOS_POLL_US=0 exec "$@" < "$work/keys" > "$work/screen" 2> "$work/stderr"
  ) || exit_code=$?
}

expect_exit_code() {
  [ "$exit_code" = "$1" ] || {
    cat "$work/screen" "$work/stderr" >&2
    fail "exit code $exit_code, expected $1"
  }
}

expect_screen() {
  grep -qF -- "$1" "$work/screen" || {
    cat "$work/screen" >&2
    fail "the last screen does not show: $1"
  }
}

expect_same_file() {
  cmp -s -- "$1" "$2" || fail "$(basename "$1") changed ($(stat -c %s "$1" 2>/dev/null || echo no) bytes)"
}

expect_only_entries() {
  local folder=$1 found
  shift
  found=$(cd "$folder" && LC_ALL=C ls -A | tr '\n' ' ')
  [ "$found" = "$(printf '%s ' "$@" | sed 's/^ $//')" ] || fail "$folder holds: $found, expected: $*"
}

dos_text() {
  printf '%s\r\n' "$@"
}
