#!/usr/bin/env bash
# Another local user's links, files, FIFOs and devices in a folder everyone
# may write (as /tmp is), met by every program that writes a file: each is
# refused with a write error and one line on standard error after the end,
# and the victim's file stays as it was; the user's own link is still
# followed. The kernel's own guards (fs.protected_*) play no part: the
# programs keep the rule themselves. Needs the superuser, who makes the
# second user (useradd) and stands for the victim; an ordinary victim is
# played by "nobody".
#   shared_folders.sh ZOR ZOR.DAT KALMO QUILLDEX LASERGRAPHY
set -u
zor=$1
network=$2
kalmo=$3
quilldex=$4
lasergraphy=$5
here=$(dirname "$0")
source "$here/fault_helpers.sh"

[ "$(id -u)" -eq 0 ] || skip "only the superuser can make a second user to leave links and files"
command -v useradd >/dev/null || skip "no useradd"
other="dosfaults$$"
useradd --no-create-home --shell /usr/sbin/nologin "$other" 2>/dev/null || skip "useradd cannot make a user here"
end_test() {
  [ -S "$work/runtime/lasergraphy/print-screen.socket" ] &&
    XDG_RUNTIME_DIR="$work/runtime" timeout 10 "$lasergraphy" --stop >/dev/null 2>&1
  userdel "$other" 2>/dev/null
  rm -rf -- "$work"
}
trap end_test EXIT
chmod 0755 "$work"

shared="$work/shared"
mkdir -m 1777 "$shared"
victim="$work/victim"
mkdir -m 0755 "$victim"
dos_text "the victim's notes" >"$victim/notes.txt"
cp "$victim/notes.txt" "$work/notes.copy"
cp "$network" "$shared/ZOR.DAT"
print_route=1abyPx00

# other_owns KIND NAME: another user's link to the victim's notes, file,
# FIFO, character or block device, as NAME in the shared folder.
other_owns() {
  local path="$shared/$2"
  rm -f -- "$path"
  case $1 in
    link) ln -s "$victim/notes.txt" "$path" ;;
    file) dos_text "the other user's file" >"$path" && chmod 0666 "$path" ;;
    fifo) mkfifo -m 0666 "$path" ;;
    char) mknod -m 0666 "$path" c 1 3 ;;
    block) mknod -m 0666 "$path" b 7 250 ;;
  esac || fail "cannot make the other user's $1"
  chown -h "$other:" "$path"
}

expect_notice() {
  grep -qF -- "$1" "$work/stderr" || fail "no line after the end saying: $1 (standard error: $(cat "$work/stderr"))"
}

expect_notes_untouched() { expect_same_file "$victim/notes.txt" "$work/notes.copy"; }

link_refused="is a symbolic link of another user ($other) in a folder others may write; not followed"

# zor's printed copy on each kind of printer, through another user's link.
for setting in "pdf:$shared/route.pdf" "png:$shared/route.png" "$shared/route.prn"; do
  name=${setting##*/}
  other_owns link "$name"
  DOS_LPT1=$setting run_piped "$shared" "$print_route" timeout 30 "$zor"
  expect_exit_code 0
  expect_notes_untouched
  expect_notice "zor: printer $setting: $shared/$name $link_refused"
done

# kalmo's PROGRAM.BAT and KALMO.DAT, quilldex's .PRN.
run_piped "$shared" 7 "$kalmo"
other_owns link PROGRAM.BAT
run_piped "$shared" a "$kalmo"
expect_notes_untouched
expect_notice "kalmo: $shared/PROGRAM.BAT $link_refused"

cp "$shared/KALMO.DAT" "$victim/KALMO.DAT"
cp "$victim/KALMO.DAT" "$work/menu.copy"
rm "$shared/KALMO.DAT"
ln -s "$victim/KALMO.DAT" "$shared/KALMO.DAT" && chown -h "$other:" "$shared/KALMO.DAT"
run_piped "$shared" $'0*A new title\n7' "$kalmo"
expect_exit_code 1
expect_screen "DOS error 5: access denied"
expect_same_file "$victim/KALMO.DAT" "$work/menu.copy"
expect_notice "kalmo: $shared/KALMO.DAT $link_refused"

python3 "$here/make_table.py" "$shared/PEOPLE.DBF" "$work/expected.prn" 3 || fail "cannot make the table"
other_owns link PEOPLE.PRN
run_piped "$shared" $'\e\r\r\r' "$quilldex"
expect_exit_code 5
expect_screen "Runtime error 5 at CreateOutputFile."
expect_notes_untouched
expect_notice "quilldex: $shared/PEOPLE.PRN $link_refused"

# Another user's FIFO never holds a program, nor gets the page; another
# user's file is not written into; a device is no file of pages.
other_owns fifo route.fifo
DOS_LPT1="pdf:$shared/route.fifo" run_piped "$shared" "$print_route" timeout 30 "$zor"
expect_exit_code 0
expect_notice "zor: printer pdf:$shared/route.fifo: $shared/route.fifo is a FIFO of another user ($other)"

# A FIFO put there once the resident handler is installed (at its start it
# is refused outright): the handler takes prints on and stops when asked,
# and the FIFO's reader gets nothing.
runtime="$work/runtime"
mkdir -m 0700 "$runtime"
rm "$shared/route.fifo"
XDG_RUNTIME_DIR="$runtime" DOS_LPT1="pdf:$shared/route.fifo" DOS_PRINTER_TIMEOUT_S=1 "$lasergraphy" >/dev/null ||
  fail "lasergraphy did not install"
other_owns fifo route.fifo
timeout 10 cat "$shared/route.fifo" >"$work/fifo.got" 2>/dev/null &
fifo_reader=$!
for letter in A B; do
  timeout 10 python3 "$here/request_client.py" "$runtime/lasergraphy/print-screen.socket" good "$letter" >/dev/null ||
    fail "the resident took no print request $letter"
done
XDG_RUNTIME_DIR="$runtime" timeout 10 "$lasergraphy" --stop >/dev/null 2>&1 || fail "the resident did not stop"
kill "$fifo_reader" 2>/dev/null
wait "$fifo_reader" 2>/dev/null
[ ! -s "$work/fifo.got" ] || fail "the other user's FIFO got the page"

for setting in "$shared/route.prn" "pdf:$shared/route.pdf"; do
  name=${setting##*/}
  other_owns file "$name"
  cp "$shared/$name" "$work/theirs.copy"
  DOS_LPT1=$setting run_piped "$shared" "$print_route" timeout 30 "$zor"
  expect_exit_code 0
  expect_same_file "$shared/$name" "$work/theirs.copy"
  [ "$(stat -c %U "$shared/$name")" = "$other" ] || fail "$name changed hands"
  expect_notice "zor: printer $setting: $shared/$name is a file of another user ($other)"
done

for kind in char block; do
  other_owns "$kind" "route.$kind"
  chown -h root: "$shared/route.$kind" # the user's own device: still no file of pages
  DOS_LPT1="pdf:$shared/route.$kind" run_piped "$shared" "$print_route" timeout 30 "$zor"
  expect_exit_code 0
  expect_notice "zor: printer pdf:$shared/route.$kind: $shared/route.$kind is not a regular file"
done

# The same for an ordinary user: "nobody" prints into the other user's
# file, which anyone may write.
if command -v setpriv >/dev/null; then
  cp "$zor" "$work/zor" && chmod 0755 "$work/zor"
  other_owns file route.prn
  cp "$shared/route.prn" "$work/theirs.copy"
  DOS_LPT1="$shared/route.prn" run_piped "$shared" "$print_route" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- timeout 30 "$work/zor"
  expect_exit_code 0
  expect_same_file "$shared/route.prn" "$work/theirs.copy"
  expect_notice "zor: printer $shared/route.prn: $shared/route.prn is a file of another user ($other)"
fi

# The user's own link in the shared folder is followed as before.
rm -f "$shared/own.pdf"
dos_text "an older route" >"$victim/own.pdf"
ln -s "$victim/own.pdf" "$shared/own.pdf"
DOS_LPT1="pdf:$shared/own.pdf" run_piped "$shared" "$print_route" timeout 30 "$zor"
expect_exit_code 0
[ "$(head -c 5 "$victim/own.pdf" 2>/dev/null)" = "%PDF-" ] || fail "the user's own link was not followed"
[ -L "$shared/own.pdf" ] || fail "the user's own link was replaced"

echo "shared folders: passed"
