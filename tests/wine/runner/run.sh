#!/usr/bin/env bash
# Runs a test program of the Windows tier on the route wine_start chose, here
# or in the guest, on a Wine machine of its own named NAME (machine.sh), so
# that programs run side by side. Each route bounds the program, and every
# program it starts, by its own measure, says what it ended and ends the Wine
# processes it left: within 340 s here, 640 s in the guest. Where wine_start
# found that no route can run, the program does not run and the test skips
# with the reason (exit 77, CTest's SKIP_RETURN_CODE).
# Usage: run.sh STATE NAME PROGRAM [ARGUMENT...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
machine_sh=$(cd "$here/../wine-side" && pwd)/machine.sh
state=$(realpath -m "$1")
export QUARVINE_WINE_RUN=$state
name=$2
shift 2
route=$(cat "$state/route" 2>/dev/null)
cache=$(cat "$state/cache" 2>/dev/null)
[ -z "$route" ] || [ -n "$cache" ] || { echo "No Wine machine in $state: wine_start failed"; exit 1; }
# A Wine machine whose program failed stays in the state for a look.
kept=$state/machines/$name
case $route in
system)
    export QUARVINE_CHILD_SECONDS=120
    timeout --kill-after=10 300 "$machine_sh" "$cache" "$kept" "$kept" "$@"
    status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "ended after 300 s: $*"
        "$(dirname "$machine_sh")/end-wine.sh" "$kept/prefix" "$state/wine.log"
    fi
    exit "$status" ;;
guest)
    export QUARVINE_CHILD_SECONDS=180
    "$here/job.sh" "$state" 600 "$machine_sh" "$cache" "/tmp/quarvine-wine/$name" "$kept" "$@"
    status=$?
    [ "$status" -eq 0 ] || show_logs "$state"
    exit "$status" ;;
esac
if [ -f "$state/unavailable" ]; then
    echo "Skipped: $(cat "$state/unavailable")"
    exit 77
fi
echo "No Wine machine in $state: wine_start did not run, or failed"
exit 1
