#!/usr/bin/env bash
# kalmo saving its menu onto a target that cannot take it: the save reports
# in kalmo's own words and ends with exit code 1, the KALMO.DAT that was
# there stays whole, and no half-written file is left.
#   kalmo_full_disk.sh KALMO
set -u
kalmo=$1
source "$(dirname "$0")/fault_helpers.sh"

# The editor ("0") takes a new title ("*") and saves the menu ("7").
edit_and_save=$'0*A title that is never saved\n7'

# A folder with the default KALMO.DAT, and a copy of that file beside it.
new_menu_folder() {
  folder="$work/$1"
  before="$work/$1.before"
  mkdir "$folder"
  run_piped "$folder" 7 "$kalmo"
  expect_exit_code 0
  cp "$folder/KALMO.DAT" "$before"
}

expect_save_refused() {
  expect_exit_code 1
  expect_screen "Now updating KALMO.DAT"
  expect_screen "$1"
  expect_same_file "$folder/KALMO.DAT" "$before"
}

# Every write fails: the new file, which a save writes before it takes the
# place of KALMO.DAT, leads to /dev/full.
new_menu_folder every-write-fails
ln -s /dev/full "$folder/KALMO.TMP"
run_piped "$folder" "$edit_and_save" "$kalmo"
expect_save_refused "Not able to update KALMO.DAT"

# The disk fills half-way through the new file.
new_menu_folder disk-fills-up
file_limit_kib=4 run_piped "$folder" "$edit_and_save" "$kalmo"
expect_save_refused "Not able to update KALMO.DAT"
[ ! -e "$folder/KALMO.TMP" ] || fail "a half-written KALMO.TMP was left"

# The new file cannot be made at all.
new_menu_folder cannot-create
mkdir "$folder/KALMO.TMP"
run_piped "$folder" "$edit_and_save" "$kalmo"
expect_save_refused "File KALMO.DAT does not open"

# A folder the user may not write in (root may write anywhere).
if [ "$(id -u)" != 0 ]; then
  new_menu_folder read-only-folder
  chmod a-w "$folder"
  run_piped "$folder" "$edit_and_save" "$kalmo"
  chmod u+w "$folder"
  expect_save_refused "File KALMO.DAT does not open"
fi

# The first start cannot write the default file: no KALMO.DAT is left.
folder="$work/first-start"
mkdir "$folder"
file_limit_kib=4 run_piped "$folder" 7 "$kalmo"
expect_exit_code 1
expect_screen "Not able to create KALMO.DAT"
[ ! -e "$folder/KALMO.DAT" ] || fail "a half-written KALMO.DAT was left"
[ ! -e "$folder/KALMO.TMP" ] || fail "a half-written KALMO.TMP was left"

echo "kalmo full disk: passed"
