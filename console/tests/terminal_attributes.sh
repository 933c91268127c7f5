#!/usr/bin/env bash
# The PC's attributes in a real terminal: without colours, the glyph rows
# of yellow on blue are bold; with colours they are yellow on blue. Either
# way the last screen keeps them once the program has ended, while a
# redirected standard output receives it as plain text.
set -euo pipefail
program=$1
source "$2"

work=$(mktemp -d)
trap 'tmux_stop; rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  tmux_screen_attributes | cat -v >&2
  exit 1
}

# "~" ends key_echo with exit code 0.
end_key_echo() {
  tmux_keys '~'
  code=$(tmux_wait_exit)
  [ "$code" = 0 ] || fail "exit code $code, expected 0"
}

# Waits for the glyph rows in `look` and ends the program: its last screen
# shows them in `look` still.
expect_glyphs_in() {
  local look=$1
  tmux_wait_for_attributes "$look"'☺☻♥' || fail "$terminal: the glyph rows are not shown in their attribute"
  end_key_echo
  tmux_shows_attributes "$look"'☺☻♥' || fail "$terminal: the last screen lost its attributes"
}

for terminal in vt100 xterm-mono; do
  tmux_start "$work" env TERM=$terminal DOS_POLL_US=0 "$program"
  expect_glyphs_in $'\e[1m'
  tmux_stop
done

tmux_start "$work" env TERM=xterm-256color DOS_POLL_US=0 "$program"
expect_glyphs_in $'\e[93m\e[44m'
tmux_stop

tmux_start "$work" sh -c "TERM=xterm-256color DOS_POLL_US=0 '$program' > '$work/last-screen.txt'"
expect_glyphs_in $'\e[93m\e[44m'
grep -qF '☺☻♥' "$work/last-screen.txt" || fail "no last screen in the redirected output"
! grep -q $'\e' "$work/last-screen.txt" || fail "the redirected last screen is not plain text"
echo "console terminal attributes: ok"
