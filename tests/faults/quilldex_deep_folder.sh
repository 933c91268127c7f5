#!/usr/bin/env bash
# quilldex started in an ordinary folder 120 characters deep, whose DOS form
# on C: would leave no room for a file name in a 60-character path: the
# platform gives the folder a drive of its own, and a table is converted
# through the help, path entry and picker screens.
#   quilldex_deep_folder.sh QUILLDEX
set -u
quilldex=$1
here=$(dirname "$0")
source "$here/fault_helpers.sh"

folder="$work/home/someone/Documents/Projects/2024"
while [ "${#folder}" -lt 120 ]; do folder="$folder/client-data"; done
mkdir -p "$folder"
python3 "$here/make_table.py" "$folder/SALES.DBF" "$work/expected.prn" 3 || fail "cannot make the table"

# Esc leaves the help screen, Enter takes the current folder as source and
# destination, Enter picks the table; then the finished screen ends.
run_piped "$folder" $'\e\r\r\r' "$quilldex"
expect_same_file "$folder/SALES.PRN" "$work/expected.prn"
expect_only_entries "$folder" SALES.DBF SALES.PRN
grep -q "Runtime error" "$work/screen" && fail "the conversion ended in an error: $(cat "$work/screen")"

echo "quilldex deep folder: passed"
