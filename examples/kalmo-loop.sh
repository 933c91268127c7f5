#!/usr/bin/env bash
# The loop that makes Kalmo a menu system: it starts the menu, runs the
# command lines that the chosen entry wrote into PROGRAM.BAT, and starts the
# menu again. Leaving the menu with <7> writes no PROGRAM.BAT, which ends the
# loop.
#
# Usage: kalmo-loop.sh [KALMO-PROGRAM]
# Run it in the folder that holds KALMO.DAT; KALMO-PROGRAM defaults to the
# kalmo found on the PATH. The commands run with sh, one after the other, in
# a shell of their own: a "cd" among them does not move the loop.
set -u

kalmo=${1:-kalmo}
commands=$(mktemp)
trap 'rm -f -- "$commands"' EXIT

# DOS names ignore case, so the menu may have written "program.bat".
batch_files() {
  find . -maxdepth 1 -type f -iname PROGRAM.BAT
}

# An earlier PROGRAM.BAT must not be taken for a new choice.
remove_batch_files() {
  batch_files | while IFS= read -r file; do rm -f -- "$file"; done
}

while :; do
  remove_batch_files
  "$kalmo"
  status=$?
  if [ "$status" -ne 0 ]; then
    exit "$status"
  fi
  batch=$(batch_files | head -n 1)
  if [ -z "$batch" ]; then
    exit 0
  fi
  # PROGRAM.BAT has DOS line ends: the shell must not see the CRs.
  sed 's/\r$//' "$batch" > "$commands"
  sh "$commands"
done
