#!/usr/bin/env bash
# kalmo killed while it saves its menu, as by a crash or a power loss: at
# random moments of the whole run, and (with strace) on entry to each
# system call from the start of the save to the end. Afterwards KALMO.DAT
# is always the old menu or the new one, whole; what a kill can leave
# besides is a hidden temporary file that no DOS name reaches.
#   kalmo_save_crash.sh KALMO
set -u
kalmo=$1
source "$(dirname "$0")/fault_helpers.sh"

random_kills=200
folder="$work/menu"
mkdir "$folder"
printf '%s' $'0*The new title\n7' > "$work/keys"

# The old menu is the default one; the new one is what a whole save gives.
run_piped "$folder" 7 "$kalmo"
expect_exit_code 0
cp "$folder/KALMO.DAT" "$work/old"
run_piped "$folder" $'0*The new title\n7' "$kalmo"
expect_exit_code 125 # the keys ran out on the menu page after the save
cp "$folder/KALMO.DAT" "$work/new"
cmp -s "$work/old" "$work/new" && fail "the save changed nothing"

outcome_old=0
outcome_new=0
leftovers=0
# After a kill: the file is the old or the new menu, and every other entry
# is a temporary file of the save. The next attempt starts from the old one.
check_after_kill() {
  if cmp -s "$folder/KALMO.DAT" "$work/old"; then
    outcome_old=$((outcome_old + 1))
  elif cmp -s "$folder/KALMO.DAT" "$work/new"; then
    outcome_new=$((outcome_new + 1))
  else
    fail "after a kill ($1) KALMO.DAT is neither the old nor the new menu"
  fi
  local name
  for name in $(cd "$folder" && ls -A); do
    case $name in
      KALMO.DAT) ;;
      .KALMO.DAT.*)
        leftovers=$((leftovers + 1))
        rm -f -- "${folder:?}/$name"
        ;;
      *) fail "after a kill ($1) the folder holds $name" ;;
    esac
  done
  cp "$work/old" "$folder/KALMO.DAT"
}

cp "$work/old" "$folder/KALMO.DAT"

# Random moments: a whole run takes some milliseconds; the kills fall
# anywhere in it, a few after its end.
start=$(date +%s%N)
run_piped "$folder" $'0*The new title\n7' "$kalmo"
run_us=$((($(date +%s%N) - start) / 1000))
cp "$work/old" "$folder/KALMO.DAT"
for ((kill_number = 0; kill_number < random_kills; kill_number++)); do
  delay_us=$((RANDOM * RANDOM % (run_us + run_us / 4 + 1)))
  (
    cd "$folder" || exit 99
    DOS_POLL_US=0 exec "$kalmo" < "$work/keys" > /dev/null 2>&1
  ) &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  check_after_kill "after $delay_us us"
done
echo "random kills: $outcome_old old, $outcome_new new, $leftovers temporary files left (a run takes $run_us us)"

# Every step of the save: the system calls from the first look at the
# target, each in turn killed on entry.
if ! command -v strace > /dev/null || ! strace -o /dev/null true 2> /dev/null; then
  echo "kalmo save crash: passed; SKIPPED the kill at each system call: strace does not run here" >&2
  exit 0
fi
(cd "$folder" && DOS_POLL_US=0 strace -o "$work/trace" -qq "$kalmo" < "$work/keys" > /dev/null 2>&1)
cp "$work/old" "$folder/KALMO.DAT"
# Each system call as its name and its number among the calls of that name.
mapfile -t steps < <(awk -v target="$(realpath "$folder")/KALMO.DAT" '
  match($0, /^[a-z_0-9]+\(/) {
    name = substr($0, 1, RLENGTH - 1)
    count[name]++
    if (!saving && index($0, "\"" target "\"") && index($0, "AT_SYMLINK_NOFOLLOW")) saving = 1
    if (saving && name != "exit_group") print name ":" count[name]
  }' "$work/trace")
[ "${#steps[@]}" -gt 5 ] || fail "the trace shows no save (${#steps[@]} steps)"
outcome_old=0
outcome_new=0
for step in "${steps[@]}"; do
  status=0
  {
    (cd "$folder" && DOS_POLL_US=0 strace -o /dev/null -qq -e trace="${step%%:*}" \
      -e inject="${step%%:*}:signal=KILL:when=${step##*:}" "$kalmo" < "$work/keys" > /dev/null 2>&1)
  } 2> /dev/null || status=$?
  [ "$status" = 137 ] || fail "kalmo was not killed on entry to $step (exit status $status)"
  check_after_kill "on entry to $step"
done
[ "$outcome_old" -gt 0 ] && [ "$outcome_new" -gt 0 ] || fail "the kills never fell inside the save"
echo "kills at ${#steps[@]} system calls: $outcome_old old, $outcome_new new"
echo "kalmo save crash: passed"
