#!/usr/bin/env bash
# quilldex writing its .PRN file onto a disk that cannot take it: the error
# display shows "Disk Write Error" until Esc, the program ends with exit
# code 254 (the output is incomplete), and the output keeps what was
# written before the disk was full.
#   quilldex_full_disk.sh QUILLDEX
set -u
quilldex=$1
here=$(dirname "$0")
source "$here/fault_helpers.sh"

folder="$work/tables"
mkdir "$folder"
python3 "$here/make_table.py" "$folder/PEOPLE.DBF" "$work/PEOPLE.PRN.expected" 20000 ||
  fail "cannot make the table"

# Esc leaves the help screen, Enter takes the current folder as source and
# destination, Enter picks the table; Esc leaves the error display.
to_the_conversion=$'\e\r\r\r'

expect_disk_write_error() {
  expect_exit_code 254
  expect_screen "QUILLDEX ERROR MESSAGE DISPLAY"
  expect_screen "Disk Write Error"
}

# Every write fails: the output leads to /dev/full. Without the Esc the
# display is still waiting when the input ends.
ln -s /dev/full "$folder/PEOPLE.PRN"
run_piped "$folder" "$to_the_conversion" "$quilldex"
[ "$exit_code" = 125 ] || fail "the error display did not wait for Esc (exit code $exit_code)"
expect_screen "Disk Write Error"
run_piped "$folder" "$to_the_conversion"$'x\e' "$quilldex"
expect_disk_write_error
rm "$folder/PEOPLE.PRN"

# The disk fills up during the conversion: what was written stays.
file_limit_kib=100 run_piped "$folder" "$to_the_conversion"$'\e' "$quilldex"
expect_disk_write_error
written=$(stat -c %s "$folder/PEOPLE.PRN")
[ "$written" = $((100 * 1024)) ] || fail "the output holds $written bytes, not the 100 KiB that fitted"
cmp -s -n "$written" "$folder/PEOPLE.PRN" "$work/PEOPLE.PRN.expected" ||
  fail "the output does not hold the first lines of the conversion"

echo "quilldex full disk: passed"
