#!/usr/bin/env bash
# The menu file of a user who may not change it, or that is no file at all,
# is left as it was: a read-only KALMO.DAT (for the superuser and for an
# ordinary user), one the user may not read, one whose reading fails, and a
# folder of each data file's name (kalmo's KALMO.DAT, zor's ZOR.DAT). An ordinary user's save
# keeps the file's permission bits. A FIFO or a device of either name is
# refused at once.
#   kalmo_menu_files.sh KALMO [ZOR]
set -u
kalmo=$1
zor=${2:-}
source "$(dirname "$0")/fault_helpers.sh"

edit_and_save=$'0*A new title\n7'

# new_menu_folder FOLDER MODE COMMAND...: a folder with the default
# KALMO.DAT that COMMAND writes, given the permission bits MODE; `before`
# keeps a copy with the same bits and owner.
new_menu_folder() {
  folder=$1
  local mode=$2
  shift 2
  before="$folder.before"
  mkdir "$folder"
  run_piped "$folder" 7 "$@"
  expect_exit_code 0
  cp -p "$folder/KALMO.DAT" "$before" || fail "no copy of KALMO.DAT"
  chmod "$mode" "$folder/KALMO.DAT" "$before" || fail "chmod $mode failed"
}

same_bits_and_owner() {
  [ "$(stat -c %a:%u:%g "$1")" = "$(stat -c %a:%u:%g "$2")" ]
}

expect_file_untouched() {
  same_bits_and_owner "$folder/KALMO.DAT" "$before" || fail "the permission bits or the owner of KALMO.DAT changed"
  expect_same_file "$folder/KALMO.DAT" "$before"
  expect_only_entries "$folder" KALMO.DAT
}

expect_unopened_menu() {
  expect_exit_code 1
  expect_screen "File KALMO.DAT does not open"
  expect_screen "DOS error 5: access denied"
}

# check_menu_files BASE COMMAND...: the checks with COMMAND starting kalmo,
# in folders under BASE.
check_menu_files() {
  local base=$1
  shift
  new_menu_folder "$base/read-only" 444 "$@"
  run_piped "$folder" "$edit_and_save" "$@"
  expect_screen "Now updating KALMO.DAT"
  expect_unopened_menu
  expect_file_untouched

  new_menu_folder "$base/kept-bits" 640 "$@"
  run_piped "$folder" "$edit_and_save" "$@"
  expect_exit_code 125 # the keys ran out on the menu page after the save
  grep -q "A new title" "$folder/KALMO.DAT" || fail "the save did not reach KALMO.DAT"
  same_bits_and_owner "$folder/KALMO.DAT" "$before" || fail "the save changed the bits or the owner of KALMO.DAT"
  expect_only_entries "$folder" KALMO.DAT
}

# --- As the user running the tests; a folder is no menu for anyone.
check_menu_files "$work" "$kalmo"

folder="$work/folder"
mkdir -p "$folder/KALMO.DAT"
run_piped "$folder" 7 "$kalmo"
expect_unopened_menu
[ -d "$folder/KALMO.DAT" ] && expect_only_entries "$folder/KALMO.DAT" || fail "the folder KALMO.DAT changed"

# A file whose reading fails part of the way (here from the start: memory
# that is not there) is no menu: it is not taken as an empty one.
if [ -r /proc/self/mem ]; then
  folder="$work/read-error"
  mkdir "$folder"
  ln -s /proc/self/mem "$folder/KALMO.DAT"
  run_piped "$folder" 7 "$kalmo"
  expect_exit_code 1
  expect_screen "File KALMO.DAT does not open"
  expect_screen "DOS error 100: disk read error"
  [ "$(readlink "$folder/KALMO.DAT")" = /proc/self/mem ] || fail "the link KALMO.DAT changed"
fi

if [ -n "$zor" ]; then
  folder="$work/zor"
  mkdir -p "$folder/ZOR.DAT"
  run_piped "$folder" "" "$zor"
  expect_exit_code 1
  expect_screen "File ZOR.DAT does not open"
fi

# A FIFO or a device under a data file's name is refused at once: the
# program neither waits for a writer nor reads the device. The time limit
# stands for "at once": a program held by its open ends with 124.
for kind in fifo device; do
  folder="$work/$kind"
  mkdir "$folder"
  for name in KALMO.DAT ZOR.DAT; do
    if [ "$kind" = fifo ]; then mkfifo "$folder/$name"; else ln -s /dev/zero "$folder/$name"; fi
  done
  run_piped "$folder" 7 timeout 5 "$kalmo"
  expect_unopened_menu
  if [ -n "$zor" ]; then
    run_piped "$folder" "" timeout 5 "$zor"
    expect_exit_code 1
    expect_screen "File ZOR.DAT does not open"
  fi
done

# --- As an ordinary user: the superuser runs one through setpriv, with a
# copy of kalmo in a folder that user can reach.
as_user=()
if [ "$(id -u)" = 0 ]; then
  if ! command -v setpriv > /dev/null || ! id nobody > /dev/null 2>&1; then
    echo "kalmo menu files: passed; SKIPPED as an ordinary user: no setpriv or no user nobody" >&2
    exit 0
  fi
  shared=$(mktemp -d /tmp/kalmo-user-XXXXXX) || skip "no folder in /tmp for an ordinary user"
  trap 'rm -rf -- "$work" "$shared"' EXIT
  chmod 755 "$shared"
  cp "$kalmo" "$shared/kalmo"
  chmod 755 "$shared/kalmo"
  user_base="$shared/menus"
  mkdir "$user_base"
  chown nobody "$user_base"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  user_kalmo="$shared/kalmo"
  "${as_user[@]}" test -x "$user_kalmo" || {
    echo "kalmo menu files: passed; SKIPPED as an ordinary user: nobody cannot run $user_kalmo" >&2
    exit 0
  }
  # The folders are made by the ordinary user, so that they are its own.
  mkdir() { "${as_user[@]}" mkdir "$@"; }
else
  user_base="$work/user"
  command mkdir "$user_base"
  user_kalmo=$kalmo
fi

check_menu_files "$user_base" "${as_user[@]}" "$user_kalmo"

# Not readable by its owner: the check of the content waits until the
# file is readable again.
new_menu_folder "$user_base/unreadable" 200 "${as_user[@]}" "$user_kalmo"
run_piped "$folder" 7 "${as_user[@]}" "$user_kalmo"
expect_screen "Now reading KALMO.DAT"
expect_unopened_menu
same_bits_and_owner "$folder/KALMO.DAT" "$before" || fail "the bits or the owner of KALMO.DAT changed"
chmod 600 "$folder/KALMO.DAT" "$before" || fail "chmod 600 failed"
expect_file_untouched

echo "kalmo menu files: passed"
