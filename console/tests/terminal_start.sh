#!/usr/bin/env bash
# How the platform meets the machine it starts on: a bare environment (no
# LANG), a terminal smaller than 80 x 25, a terminal that cannot move the
# cursor, bad settings, a redirected standard output, and keys from a pipe
# shared by two programs.
set -euo pipefail
program=$1
source "$2"

work=$(mktemp -d)
trap 'tmux_stop; rm -rf "$work"' EXIT
bare=(env -i "PATH=$PATH" "HOME=$HOME" DOS_POLL_US=0)

fail() {
  echo "$*" >&2
  exit 1
}

expect_glyphs() {
  tmux_wait_for "Key codes:"
  tmux_expect '☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼'
  tmux_expect '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀'
}

end_key_echo() {
  tmux_keys Escape
  sleep 0.2
  tmux_keys Escape
  code=$(tmux_wait_exit)
  [ "$code" = 5 ] || fail "exit code $code, expected 5"
  tmux_stop
}

# The glyphs are drawn whatever locale the environment names.
for locale in "" LANG=C LC_ALL=POSIX LANG=xx_XX.UTF-8; do
  tmux_start "$work" "${bare[@]}" TERM=xterm-256color $locale "$program"
  expect_glyphs
  end_key_echo
done

# Too small at start: the notice at once, the screen as soon as it fits.
tmux_start_sized 80 24 "$work" "${bare[@]}" TERM=xterm-256color "$program"
tmux_wait_for "Please make the terminal at least 80 x 25 (now 80 x 24)."
tmux -L "$tmux_socket" resize-window -t e2e -x 80 -y 25
expect_glyphs
end_key_echo

# Standard output redirected: the program still runs on the terminal and
# leaves its last screen in the file.
tmux_start "$work" sh -c "TERM=xterm-256color DOS_POLL_US=0 '$program' > '$work/last-screen.txt'"
expect_glyphs
tmux_keys x
end_key_echo
grep -qF " 120 27 27" "$work/last-screen.txt" || fail "no last screen in the redirected output"

# A terminal that cannot show the screen: one line and its own exit code.
for terminal in dumb no-such-terminal; do
  tmux_start "$work" sh -c "TERM=$terminal '$program' 2> '$work/stderr'"
  code=$(tmux_wait_exit)
  [ "$code" = 122 ] || fail "TERM=$terminal: exit code $code, expected 122"
  [ "$(wc -l < "$work/stderr")" = 1 ] || fail "TERM=$terminal: not one line: $(cat "$work/stderr")"
  grep -qF "TERM=$terminal" "$work/stderr" || fail "TERM=$terminal not named: $(cat "$work/stderr")"
  tmux_stop
done

# Bad settings: one line each, naming the setting and its value, before
# anything is drawn.
while IFS='|' read -r setting value; do
  set +e
  "${bare[@]}" "$setting=$value" "$program" < /dev/null > "$work/stdout" 2> "$work/stderr"
  code=$?
  set -e
  [ "$code" = 121 ] || fail "$setting=$value: exit code $code, expected 121"
  grep -qF "$setting=$value: " "$work/stderr" || fail "$setting=$value: $(cat "$work/stderr")"
  grep -qF "allowed: " "$work/stderr" || fail "$setting=$value: what is allowed is not said: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "$setting=$value: a screen was shown"
done <<'SETTINGS'
DOS_MEMORY|foo
DOS_MEMORY|-1
DOS_POLL_US|fast
DOS_DRIVE_D|/no/such/folder
DOS_LPT1|bogus:thing
DOS_PRINTER_TIMEOUT_S|soon
SETTINGS

# Two programs reading one input in turn: each takes only its own keys, from
# a pipe and from a file. An Esc followed by a letter is two keys.
printf 'a\033x~b\033\033' > "$work/keys"
read_keys_twice() {
  "${bare[@]}" "$program" > "$work/first" 2> /dev/null || true
  "${bare[@]}" "$program" > "$work/second" 2> /dev/null || true
  grep -qF " 97 27 120 126" "$work/first" || fail "$1: first program read: $(tail -n 3 "$work/first")"
  grep -qF " 98 27 27" "$work/second" || fail "$1: second program read: $(tail -n 3 "$work/second")"
}
read_keys_twice pipe < <(cat "$work/keys")
read_keys_twice file < "$work/keys"
# After a program's last Esc the file gives back the byte looked at.
printf 'a\033\033b~' > "$work/keys"
{
  "${bare[@]}" "$program" > /dev/null 2>&1 || true
  "${bare[@]}" "$program" > "$work/second" 2> /dev/null || true
} < "$work/keys"
grep -qF " 98 126" "$work/second" || fail "file after Esc: $(tail -n 3 "$work/second")"
echo "terminal start: ok"
