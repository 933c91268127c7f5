#!/usr/bin/env bash
# The programs as a user meets them after `cmake --install`: installed into
# a temporary DESTDIR, each one started from an empty directory in a real
# terminal until its first screen shows; --help and --version; the manual
# pages render without warnings; the data and the user service are in place.
# An install under another prefix still finds zor's network.
#   install_test.sh BUILD_DIRECTORY VERSION PREFIX SOURCE_DIRECTORY
set -euo pipefail
build=$1 version=$2 prefix=$3 source=$4
source "$source/tests/tmux_session.sh"

# A folder whose path has a blank, readable by its owner only.
work=$(mktemp -d "${TMPDIR:-/tmp}/install test.XXXXXX")
chmod 700 "$work"
residents=()
cleanup() {
  tmux_stop
  local pid
  for pid in "${residents[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf -- "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The platform settings of whoever runs the test must not steer the programs.
while read -r name; do unset "$name"; done < <(compgen -e | grep '^DOS_' || true)

root="$work/destination root"
DESTDIR=$root cmake --install "$build" > "$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
installed="$root$prefix"
bin="$installed/bin"
share="$installed/share"

# ---- What is installed where.
for file in bin/zor bin/zor-no-printer-check bin/kalmo bin/quilldex bin/lasergraphy; do
  [ -x "$installed/$file" ] || fail "$file is not installed as a program"
done
cmp -s "$source/data/ZOR.DAT" "$share/dos-utilities/ZOR.DAT" || fail "ZOR.DAT is not installed as shipped"
for table in "$source"/data/tables/*; do
  cmp -s "$table" "$share/dos-utilities/tables/$(basename "$table")" || fail "$(basename "$table") is not installed"
done
[ -x "$share/dos-utilities/kalmo-loop.sh" ] || fail "kalmo-loop.sh is not installed as a program"
for doc in README.md LICENSE CHANGELOG.md copyright zor/README.md kalmo/README.md quilldex/README.md \
  lasergraphy/README.md; do
  [ -s "$share/doc/dos-utilities/$doc" ] || fail "the documentation $doc is not installed"
done
# check_user_service UNIT_FOLDER PREFIX: the unit is where systemd's user
# manager looks under PREFIX and starts the program installed there.
check_user_service() {
  local service="$1/lasergraphy.service" prefix=$2
  [ -f "$service" ] || fail "no user service in $1"
  grep -qxF "ExecStart=\"$prefix/bin/lasergraphy\"" "$service" || fail "the service does not start $prefix/bin/lasergraphy"
  grep -qx 'PIDFile=%t/lasergraphy/lasergraphy.pid' "$service" || fail "the service has no pid file beside the socket"
}
if [ "$prefix" = /usr ]; then
  check_user_service "$installed/lib/systemd/user" "$prefix"
else
  check_user_service "$installed/share/systemd/user" "$prefix"
fi

# ---- The manual pages, the alias of the second zor build included.
for page in man1/zor.1 man1/zor-no-printer-check.1 man1/kalmo.1 man1/quilldex.1 man1/lasergraphy.1 \
  man7/dos-utilities.7; do
  file="$share/man/$page.gz"
  [ -e "$file" ] || fail "no manual page $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 > "$work/page.txt") ||
    fail "man cannot render $page: $warnings"
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
  grep -q "dos-utilities $version" "$work/page.txt" || fail "$page does not name version $version"
done

# ---- --help and --version, with another argument beside them.
for program in zor zor-no-printer-check kalmo quilldex lasergraphy; do
  [ "$("$bin/$program" --version)" = "$program $version" ] || fail "$program --version is not '$program $version'"
  page=${program%-no-printer-check}
  "$bin/$program" --help > "$work/help" || fail "$program --help did not exit with 0"
  grep -q "^Usage: $program" "$work/help" || fail "$program --help shows no usage"
  grep -qF "$page(1)" "$work/help" || fail "$program --help does not name the manual page $page(1)"
  "$bin/$program" ignored --version > /dev/null || fail "$program ignored --version did not exit with 0"
done

# ---- lasergraphy refuses an unknown argument and installs nothing.
runtime="$work/runtime"
mkdir -m 700 "$runtime"
status=0
XDG_RUNTIME_DIR=$runtime "$bin/lasergraphy" --bogus > "$work/out" 2> "$work/err" || status=$?
[ "$status" = 2 ] || fail "lasergraphy --bogus ended with $status, not 2"
[ ! -s "$work/out" ] && grep -q "^Usage: lasergraphy" "$work/err" || fail "lasergraphy --bogus shows no usage on stderr"
[ ! -e "$runtime/lasergraphy" ] || fail "lasergraphy --bogus made its socket directory"

# ---- Each program from an empty directory, in a real terminal.
# run_first_screen PROGRAM TEXT KEYS...: TEXT shows, the KEYS end it with 0.
run_first_screen() {
  local program=$1 text=$2 status
  shift 2
  local directory="$work/empty for $program"
  mkdir "$directory"
  tmux_start "$directory" env XDG_RUNTIME_DIR="$runtime" DOS_LPT1="$work/printer.prn" "$bin/$program"
  tmux_wait_for "$text"
  [ $# -eq 0 ] || tmux_keys "$@"
  status=$(tmux_wait_exit)
  [ "$status" = 0 ] || fail "$program ended with $status"
  tmux_stop
  ls -A "$directory" > "$work/left"
}

run_first_screen zor "ZOR = Roadwise" 0
[ ! -s "$work/left" ] || fail "zor left files in the empty directory: $(cat "$work/left")"
run_first_screen zor-no-printer-check "ZOR = Roadwise" 0
run_first_screen kalmo "Disk # Kalmo version 2.12" 7
[ "$(cat "$work/left")" = KALMO.DAT ] || fail "kalmo did not make just KALMO.DAT: $(cat "$work/left")"
run_first_screen quilldex "HIT ESCAPE TO EXIT" Escape Escape
run_first_screen lasergraphy "Lasergraphy Program is installed."
for process in /proc/[0-9]*; do
  [ "$(readlink "$process/exe" 2>/dev/null)" = "$bin/lasergraphy" ] && residents+=("${process#/proc/}")
done
[ ${#residents[@]} -eq 1 ] || fail "${#residents[@]} resident copies of lasergraphy run, not 1"
[ -S "$runtime/lasergraphy/print-screen.socket" ] || fail "the resident copy has no request socket"

# ---- Another prefix: zor finds the network installed beside it.
other="$work/other prefix"
cmake --install "$build" --prefix "$other" > "$work/install.log" || fail "cmake --install --prefix failed"
check_user_service "$other/share/systemd/user" "$other"
mkdir "$work/empty for the other zor"
cd "$work/empty for the other zor"
status=0
printf 0 | "$other/bin/zor" > "$work/screen" 2>&1 || status=$?
[ "$status" = 0 ] && grep -q "You are now at the DOS prompt" "$work/screen" ||
  fail "zor under $other did not run on its network: $(cat "$work/screen")"
# The current directory comes first: its broken network is reported, not
# passed over for the installed one.
mkdir "$work/broken network"
cd "$work/broken network"
: > ZOR.DAT
status=0
printf 0 | "$other/bin/zor" > "$work/screen" 2>&1 || status=$?
[ "$status" = 1 ] || fail "zor passed over the empty ZOR.DAT of the current directory (exit code $status)"
echo "The installed programs run."
