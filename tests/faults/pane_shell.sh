#!/usr/bin/env bash
# Runs in the pane of a terminal fault test, as a user's shell would:
#   bash pane_shell.sh WORK PROGRAM...
# notes the terminal's settings in WORK/stty.before, starts the program once
# Enter is typed, writes its exit status to WORK/program.status and the
# settings to WORK/stty.after when it has ended, and then reads one line
# typed at the shell and shows it.
work=$1
shift
echo $$ > "$work/shell.pid"
stty -a > "$work/stty.before"
echo "waiting to start"
read -r _
"$@"
echo $? > "$work/program.status"
stty -a > "$work/stty.after"
echo "the shell is back"
read -r line
echo "typed: $line"
