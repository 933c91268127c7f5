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

# A refused save leaves nothing but the KALMO.DAT that was there.
expect_save_refused() {
  expect_exit_code 1
  expect_screen "Now updating KALMO.DAT"
  expect_screen "$1"
  expect_same_file "$folder/KALMO.DAT" "$before"
  expect_only_entries "$folder" KALMO.DAT
}

# The disk fills half-way through the new file, which a save writes before
# it takes the place of KALMO.DAT.
new_menu_folder disk-fills-up
file_limit_kib=4 run_piped "$folder" "$edit_and_save" "$kalmo"
expect_save_refused "Not able to update KALMO.DAT"

# A read-only KALMO.DAT, for the superuser as well.
new_menu_folder read-only-file
chmod a-w "$folder/KALMO.DAT"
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
expect_only_entries "$folder"

echo "kalmo full disk: passed"
