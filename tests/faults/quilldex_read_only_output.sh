#!/usr/bin/env bash
# quilldex asked to write its .PRN file over a read-only one: the file is
# refused ("Runtime error 5", exit code 5) and stays as it was, byte for
# byte and with its permission bits, for the superuser as for an ordinary
# user. As root the check also runs as the user "nobody", from a copy of
# the program that user can read.
#   quilldex_read_only_output.sh QUILLDEX
set -u
quilldex=$1
here=$(dirname "$0")
source "$here/fault_helpers.sh"

# Esc leaves the help screen, Enter takes the current folder as source and
# destination, Enter picks the table.
to_the_conversion=$'\e\r\r\r'

# Runs the check in a fresh folder with the given command prefix (empty, or
# one that runs as another user).
check_refused() {
  local who=$1
  shift
  local folder="$work/$who"
  mkdir -m 0755 "$folder"
  python3 "$here/make_table.py" "$folder/PEOPLE.DBF" "$work/expected.prn" 3 || fail "cannot make the table"
  printf 'kept\r\n' >"$folder/PEOPLE.PRN"
  chmod 0444 "$folder/PEOPLE.PRN"
  [ "$#" -gt 0 ] && chown -R nobody "$folder"
  run_piped "$folder" "$to_the_conversion" "$@" "$program"
  expect_exit_code 5
  expect_screen "Runtime error 5 at CreateOutputFile."
  [ "$(cat "$folder/PEOPLE.PRN")" = $'kept\r' ] || fail "$who: the read-only output file was changed"
  [ "$(stat -c %a "$folder/PEOPLE.PRN")" = 444 ] || fail "$who: the output file's permission bits changed"
}

program=$quilldex
check_refused "$(id -un)"

if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "no setpriv to run the program as an ordinary user"
  chmod 0755 "$work"
  program="$work/quilldex"
  cp "$quilldex" "$program"
  chmod 0755 "$program"
  check_refused nobody setpriv --reuid=nobody --regid=nogroup --clear-groups --
fi

echo "quilldex read-only output: passed"
