# Helpers for end-to-end tests that drive a program in a real terminal.
# Source this file, then:
#   tmux_start DIRECTORY COMMAND...   start COMMAND in an 80 x 25 pane
#   tmux_start_sized COLUMNS ROWS DIRECTORY COMMAND...   the same in a pane of that size
#   tmux_keys KEY...                  send keys (tmux send-keys names)
#   tmux_wait_for TEXT [SECONDS]      wait until the pane shows TEXT
#   tmux_screen                       print the pane's 25 rows
#   tmux_screen_attributes            the same with the escape sequences of their attributes
#   tmux_wait_for_attributes TEXT [SECONDS]   wait until those show TEXT
#   tmux_expect TEXT                  fail unless the pane shows TEXT
#   tmux_wait_exit [SECONDS]          wait for the program to end, print its exit code
#   tmux_stop                         end the server (call it from an EXIT trap)
#   tmux_use_work_directory           a new folder in $work; at exit the server ends and the folder goes
# Each test gets a server of its own, so tests can run side by side.

tmux_socket="e2e-$$-$RANDOM"
tmux_status_file=$(mktemp -u "${TMPDIR:-/tmp}/e2e-status.XXXXXX")

# The program runs under a shell that writes its exit code down: tmux does
# not always reap a pane's process that ends the instant a key arrives.
tmux_start() {
  tmux_start_sized 80 25 "$@"
}

tmux_start_sized() {
  local columns=$1 rows=$2 directory=$3
  shift 3
  rm -f "$tmux_status_file"
  # The options go with the same command, before a quick program can end.
  tmux -L "$tmux_socket" -f /dev/null new-session -d -s e2e -x "$columns" -y "$rows" -c "$directory" \
    "$(printf '%q ' "$@"); echo \$? > $(printf '%q' "$tmux_status_file")" \; \
    set-option -g status off \; set-option -g remain-on-exit on >/dev/null
}

tmux_use_work_directory() {
  work=$(mktemp -d)
  trap 'tmux_stop; rm -rf "$work"' EXIT
}

tmux_keys() {
  tmux -L "$tmux_socket" send-keys -t e2e "$@"
}

tmux_screen() {
  tmux -L "$tmux_socket" capture-pane -p -t e2e
}

tmux_screen_attributes() {
  tmux -L "$tmux_socket" capture-pane -e -p -t e2e
}

# Runs a check every tenth of a second until it passes; after SECONDS it
# fails with DESCRIPTION and the pane.
tmux_poll() {
  local seconds=$1 description=$2 tries=0
  shift 2
  until "$@"; do
    sleep 0.1
    tries=$((tries + 1))
    if [ "$tries" -ge $((seconds * 10)) ]; then
      echo "timed out waiting for $description" >&2
      tmux_screen >&2
      return 1
    fi
  done
}

tmux_shows() {
  tmux_screen | grep -qF -- "$1"
}

tmux_wait_for() {
  tmux_poll "${2:-10}" "the screen to show: $1" tmux_shows "$1"
}

tmux_shows_attributes() {
  tmux_screen_attributes | grep -qF -- "$1"
}

tmux_wait_for_attributes() {
  tmux_poll "${2:-10}" "the screen's attributes to show: $(printf %q "$1")" tmux_shows_attributes "$1"
}

tmux_wait_exit() {
  tmux_poll "${1:-10}" "the program to end" test -s "$tmux_status_file"
  cat "$tmux_status_file"
}

# Fails, showing the pane, when it does not hold TEXT.
tmux_expect() {
  if ! tmux_shows "$1"; then
    echo "the screen does not show: $1" >&2
    tmux_screen >&2
    return 1
  fi
}

tmux_stop() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  rm -f "$tmux_status_file"
}
