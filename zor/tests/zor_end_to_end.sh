#!/bin/bash
# Drives zor in a real terminal on the shipped road network: a user chooses
# a STARTING and an ENDING city on the pages, confirms them, reads the
# route, prints it with "P" to a file printer and leaves with "0".
# Arguments: the zor program, the road network file, tmux_session.sh.
set -euo pipefail

program=$1
network=$2
source "$3"

# The pair of cities the user looks for on the pages.
start_name="Boston, MA"
end_name="Chicago, IL"

work=$(mktemp -d)
printer="$work/printer.out"
cp "$network" "$work/ZOR.DAT"
# 40 microseconds a poll: every wait lasts several seconds, far longer than
# a key sent by this script takes to arrive.
tmux_start "$work" env DOS_LPT1="$printer" DOS_POLL_US=40 "$program"
trap 'tmux_stop; rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  tmux_screen >&2
  exit 1
}

# Turns the pages "1" to "9" until one lists the city, then types its
# letter; the city's number goes into chosen_city.
choose_city() {
  local name=$1 page rows row
  for page in 1 2 3 4 5 6 7 8 9; do
    tmux_keys "$page"
    tmux_wait_for "Page-$page "
    rows=$(tmux_screen | sed -n '4,16p')
    row=$( (cut -c2-41 <<<"$rows"; cut -c42-80 <<<"$rows") | grep -E "^<[A-Z]> [0-9]+ $name *\$" || true)
    if [ -n "$row" ]; then
      chosen_city=$(cut -d' ' -f2 <<<"$row")
      tmux_keys "${row:1:1}"
      return
    fi
  done
  fail "no page lists $name"
}

tmux_wait_for "Press <1> to enter cities"
tmux_keys 1
tmux_wait_for "Select BEGINNING City"
choose_city "$start_name"
start_city=$chosen_city
tmux_wait_for "Select an ENDING City"
choose_city "$end_name"
end_city=$chosen_city

tmux_wait_for "Is This a Correct Choice Y/N ?"
tmux_screen | grep -qxF "$(printf '%4d %s' "$start_city" "$start_name")" || fail "starting city not confirmed"
tmux_screen | grep -qxF "$(printf '%4d %s' "$end_city" "$end_name")" || fail "ending city not confirmed"
tmux_keys Y

tmux_wait_for "Data Passes"
report=$(tmux_screen)
grep -qxF "Shortest route from:  $start_name" <<<"$report" || fail "report header"
grep -qxF "To                 :  $end_name" <<<"$report" || fail "report header"
passes_line=$(grep -F "P = Print, Any Other Key = Menu, Data Passes  " <<<"$report")
total_line=$(grep "^Total" <<<"$report") || fail "no total"
[[ $total_line == *"    $end_name" ]] || fail "the total row names $total_line"
total=$(sed -E 's/^Total +([0-9]+)    .*/\1/' <<<"$total_line")
[ "$total" -lt 9999 ] || fail "no route found"

# Each leg row: the road and its miles, then the city the leg leaves.
leg_pattern='^( I-| ZO-|US-)[0-9]+ +[0-9]+    '
mapfile -t legs < <(grep -E "$leg_pattern" <<<"$report")
[ "${#legs[@]}" -ge 1 ] || fail "no legs listed"
first_leg_city=$(sed -E "s/$leg_pattern//" <<<"${legs[0]}")
[ "$first_leg_city" = "$start_name" ] || fail "the first leg leaves $first_leg_city"

tmux_keys P
for _ in $(seq 100); do
  if [ -f "$printer" ] && [ "$(tail -c 1 "$printer" | od -An -tx1 | tr -d ' ')" = 0c ]; then break; fi
  sleep 0.1
done
tmux_wait_for "Data Passes"
[ "$(tmux_screen | grep -F "Data Passes")" = "$passes_line" ] || fail "the repeated report differs"

# The copy names the city each leg reaches: the next leg's city, then the end.
{
  printf 'Shortest route from:  %s\r\n\r' "$start_name"
  printf 'To                 :  %s\r\n\r' "$end_name"
  printf '  \r\n\r'
  printf 'Route   Miles    City\r\n\r'
  printf '  \r\n\r'
  printf 'Start            %s\r\n\r' "$start_name"
  for index in "${!legs[@]}"; do
    road_and_miles=$(grep -oE "$leg_pattern" <<<"${legs[index]}")
    if [ $((index + 1)) -lt "${#legs[@]}" ]; then
      reached=$(sed -E "s/$leg_pattern//" <<<"${legs[index + 1]}")
    else
      reached=$end_name
    fi
    printf '%s%s\r\n\r' "$road_and_miles" "$reached"
  done
  printf '        ----- \r\n\r'
  printf ' End %8d    Total Miles\r\f' "$total"
} >"$work/expected.out"
cmp "$work/expected.out" "$printer" || {
  echo "printed:" >&2
  od -c "$printer" >&2
  fail "the printed copy differs"
}

tmux_keys X
tmux_wait_for "Select BEGINNING City"
tmux_keys 0
tmux_wait_for "Press <0> to Exit to DOS"
tmux_keys 0
exit_code=$(tmux_wait_exit)
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
# The last screen stays in the terminal; it may have scrolled above the pane.
tmux -L "$tmux_socket" capture-pane -p -S -100 -t e2e | grep -qF "You are now at the DOS prompt" ||
  fail "no DOS prompt line"
echo "zor end to end: route of ${#legs[@]} legs, $total miles, printed and checked"
