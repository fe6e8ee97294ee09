#!/usr/bin/env bash
# A second test run of a build while the first one's CTest runs (here this
# script, or a shell that stands for it) is refused and leaves the first's
# state as it was; of two that start at once, one is refused. Shown with
# QUARVINE_WINE=off, as the owner is checked before any route is taken, on
# a state of its own.
# Usage: second-run.sh FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib.sh"
folder=$1
state=$folder/wine
export QUARVINE_WINE=off
rm -rf "$folder"
mkdir -p "$folder"

"$here/runner/start.sh" "$state" >/dev/null || fail "the first run's wine_start failed"
before=$(cat "$state/owner")
output=$(bash -c '"$0" "$1"; exit $?' "$here/runner/start.sh" "$state" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 1 ] || fail "the second run's wine_start ended with $status, not 1"
grep -q "^Another test run of this build (pid $$) uses its Wine machine" <<<"$output" ||
    fail "the second run did not say that the first one uses the Wine machine"
[ "$(cat "$state/owner")" = "$before" ] || fail "the first run's state changed"

# Each start's shell outlives it a while, as a CTest outlives its wine_start.
for round in 1 2 3; do
    rm -rf "$state"
    for run in a b; do
        bash -c '"$0" "$1" >/dev/null 2>&1; echo $? >"$2"; sleep 2' "$here/runner/start.sh" "$state" "$folder/$run" &
    done
    wait
    statuses="$(cat "$folder/a") $(cat "$folder/b")"
    [ "$statuses" = "0 1" ] || [ "$statuses" = "1 0" ] ||
        fail "two wine_starts at once ended with $statuses, not one of them refused (round $round)"
done
echo "The second run was refused, and of two at once one was, three times"
rm -rf "$folder"
