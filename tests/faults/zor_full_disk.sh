#!/usr/bin/env bash
# zor's printed copy of a route going to a printer that cannot take it: the
# report says so in zor's own words, the program goes on to its pages, and
# what the printer file held before stays whole.
#   zor_full_disk.sh ZOR ZOR.DAT
set -u
zor=$1
network=$2
source "$(dirname "$0")/fault_helpers.sh"

folder="$work/zor"
mkdir "$folder"
cp "$network" "$folder/ZOR.DAT"

# "1" to the pages, cities A and B, "y" to confirm, "P" for a copy.
to_the_copy=1abyP
# Then any key after the error, "0" back to the title and "0" to DOS.
and_to_dos=x00

expect_printer_error() {
  expect_screen "Shortest route from:  Abilene, TX"
  expect_screen "printer ERROR, turn printer ON and try again"
}

# Every write fails. The input ends while the error waits for a key, so
# the last screen is the error's.
DOS_LPT1=/dev/full run_piped "$folder" "$to_the_copy" "$zor"
expect_exit_code 125
expect_printer_error
DOS_LPT1=/dev/full run_piped "$folder" "$to_the_copy$and_to_dos" "$zor"
expect_exit_code 0
expect_screen "You are now at the DOS prompt"

# The printer is a file on a disk that fills up part of the way through
# the copy: the earlier pages in it are kept.
printf 'an earlier page\r\n%.0s' $(seq 230) > "$work/earlier-pages"
cp "$work/earlier-pages" "$work/printer.prn"
DOS_LPT1="$work/printer.prn" file_limit_kib=4 run_piped "$folder" "$to_the_copy" "$zor"
expect_exit_code 125
expect_printer_error
cmp -s -n "$(stat -c %s "$work/earlier-pages")" "$work/printer.prn" "$work/earlier-pages" ||
  fail "the printer file lost what it held before"
[ "$(stat -c %s "$work/printer.prn")" -gt "$(stat -c %s "$work/earlier-pages")" ] ||
  fail "no part of the copy reached the printer file"

# A printer that cannot be opened at all is not ready.
mkdir "$work/not-a-printer"
DOS_LPT1="$work/not-a-printer" run_piped "$folder" "$to_the_copy" "$zor"
expect_exit_code 125
expect_printer_error

echo "zor full disk: passed"
