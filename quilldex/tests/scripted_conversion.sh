#!/bin/bash
# quilldex as a command: the tables named on its command line convert to
# the same bytes as through the screens (the .PRN files beside the real
# tables), nothing is drawn, each failure is one line on standard error and
# the exit code is the first failure's.
#
# Usage: scripted_conversion.sh QUILLDEX REAL_TABLES_DIRECTORY
set -euo pipefail

quilldex=$1
tables=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local description=$1
  shift
  if ! "$@"; then
    echo "FAILED: $description" >&2
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/in" "$work/out"
cp "$tables"/*.DBF "$tables/PEOPLE.DBT" "$work/in/"
cp "$tables/CITIES.DBF" "$work/in/cities of the world.dbf"
chmod a-w "$work/in/TOWNS.DBF"

# Into a folder, from names with blanks and in lower case, and from a
# read-only table.
status=0
"$quilldex" "$work"/in/*.DBF "$work/in/cities of the world.dbf" -o "$work/out" </dev/null \
  >"$work/stdout" 2>"$work/stderr" || status=$?
check "all tables convert (exit $status)" test "$status" = 0
check "nothing is drawn" test ! -s "$work/stdout"
check "no failure is reported" test ! -s "$work/stderr"
for table in CITIES CLIENTS PEOPLE TOWNS; do
  check "$table.PRN holds the screens' bytes" cmp "$work/out/$table.PRN" "$tables/$table.PRN"
done
check "a long name keeps its own name" cmp "$work/out/cities of the world.PRN" "$tables/CITIES.PRN"

# Beside the table, from a relative path.
(cd "$work" && "$quilldex" in/CLIENTS.DBF </dev/null >/dev/null 2>&1)
check "the .PRN goes beside the table" cmp "$work/in/CLIENTS.PRN" "$tables/CLIENTS.PRN"

# Failures: a Visual FoxPro table beside an earlier output, a missing
# table; the table after them still converts.
{ printf '\x30'; tail -c +2 "$tables/CITIES.DBF"; } >"$work/in/FOX.DBF"
echo "earlier output" >"$work/in/FOX.PRN"
rm -f "$work/out/TOWNS.PRN"
status=0
"$quilldex" "$work/in/FOX.DBF" "$work/in/MISSING.DBF" "$work/in/TOWNS.DBF" -o "$work/in" </dev/null \
  >"$work/stdout" 2>"$work/stderr" || status=$?
check "the exit code is the first failure's (got $status)" test "$status" = 210
check "nothing is drawn after failures" test ! -s "$work/stdout"
expected="$work/in/FOX.DBF: error 210 (Not a dBASE data file): a Visual FoxPro table (version byte 0x30); quilldex converts dBASE III and dBASE II tables
$work/in/MISSING.DBF: error 2 (File not found)"
check "one line per failure" test "$(cat "$work/stderr")" = "$expected"
check "the earlier output stays" test "$(cat "$work/in/FOX.PRN")" = "earlier output"
check "the table after the failures converts" cmp "$work/in/TOWNS.PRN" "$tables/TOWNS.PRN"

# The command line itself.
check "--help describes the command" bash -c "'$quilldex' --help | grep -qF 'quilldex TABLE.DBF... [-o FOLDER]'"
status=0
"$quilldex" -o "$work/out" </dev/null >/dev/null 2>"$work/stderr" || status=$?
check "a folder without a table is a usage error (got $status)" test "$status" = 64
check "the usage error says how" grep -qF "usage: quilldex TABLE.DBF... [-o FOLDER]" "$work/stderr"

if [ "$failures" -ne 0 ]; then
  echo "quilldex scripted conversion: $failures failed" >&2
  exit 1
fi
echo "quilldex scripted conversion: passed"
