#!/bin/bash
# Installs lasergraphy, runs zor in a real terminal (tmux, 80 x 25), presses
# F12 on its title screen and checks that the printer got one text page whose
# rows are the rows of the screen.
#   end_to_end_zor.sh LASERGRAPHY ZOR DIRECTORY_WITH_ZOR.DAT TMUX_SESSION_HELPERS
set -u
lasergraphy=$1
zor=$2
data_directory=$3
here=$(dirname "$0")
client="$here/print_request_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/lasergraphy-zor-XXXXXX")
source "$4"
source "$here/resident_helpers.sh"

cleanup() {
  tmux_stop
  end_resident
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/zor"
cp "$data_directory/ZOR.DAT" "$work/zor/ZOR.DAT" || fail "no ZOR.DAT in $data_directory"
install_resident > /dev/null || fail "lasergraphy did not install"

tmux_start "$work/zor" env "XDG_RUNTIME_DIR=$work/runtime" "$zor"
tmux_wait_for "ZOR = Roadwise" || fail "zor did not show its title screen"
tmux_screen > "$work/title.txt"
tmux_keys F12
wait_for_printed_bytes 2051
python3 "$client" check-screen "$work/printer.prn" "$work/title.txt" || fail "the page is not the title screen"

tmux_keys 0
exit_code=$(tmux_wait_exit) || fail "zor did not end on 0"
[ "$exit_code" = 0 ] || fail "zor ended with exit code $exit_code"
