#!/bin/bash
# Makes docs/printed-screen.png as a user would print it: lasergraphy
# installed with a pdf: folder as its printer, zor showing the route from
# Abilene, TX to Dayton, OH in a real terminal (tmux, 80 x 25), F12, and
# the printed part of the page cut out of the PDF at 100 dots per inch.
# Also says how long the print took from F12 to the finished PDF.
#   docs/make-printed-screen.sh [BUILD_DIRECTORY]   (build/release unless given)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/printed-screen-XXXXXX")
source "$top/tests/tmux_session.sh"
export XDG_RUNTIME_DIR="$work/runtime"

cleanup() {
  tmux_stop
  "$build/lasergraphy/lasergraphy" --stop > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime" "$work/prints" "$work/zor"
cp "$top/data/ZOR.DAT" "$work/zor/"
DOS_LPT1="pdf:$work/prints/" "$build/lasergraphy/lasergraphy" > /dev/null
tmux_start "$work/zor" env "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "$build/zor/zor"
tmux_wait_for "ZOR = Roadwise"
tmux_keys 1 A 3 C Y
tmux_wait_for "Data Passes"
start=$(date +%s%N)
tmux_keys F12
until compgen -G "$work/prints/*.pdf" > /dev/null; do sleep 0.01; done
end=$(date +%s%N)
echo "F12 to the finished PDF: $(((end - start) / 1000000)) ms"
# The text area: a quarter inch in from the left, half an inch down, 80
# columns of a tenth of an inch and 25 lines of a sixth, with a margin.
pdftoppm -png -r 100 -singlefile -x 10 -y 35 -W 830 -H 445 "$work"/prints/*.pdf "$top/docs/printed-screen"
echo "wrote $top/docs/printed-screen.png"
