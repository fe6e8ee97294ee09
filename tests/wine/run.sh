#!/usr/bin/env bash
# Runs a test program of the Windows tier on the route wine_start chose, here
# or in the guest, on a Wine machine of its own named NAME (machine.sh), so
# that programs run side by side. Each route bounds the program, and every
# program it starts, by its own measure, says what it ended and ends the Wine
# processes it left. Where wine_start found that no route can run, the
# program does not run and the test skips with the reason (exit 77, CTest's
# SKIP_RETURN_CODE).
# Usage: run.sh STATE NAME PROGRAM [ARGUMENT...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$(realpath -m "$1")
name=$2
shift 2
route=$(cat "$state/route" 2>/dev/null)
cache=$(cat "$state/cache" 2>/dev/null)
[ -z "$route" ] || [ -n "$cache" ] || { echo "No Wine machine in $state: wine_start failed"; exit 1; }
case $route in
system)
    machine=$state/machines/$name
    export QUARVINE_CHILD_SECONDS=120
    timeout --kill-after=10 300 "$here/machine.sh" "$cache" "$machine" "$@"
    status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "ended after 300 s: $*"
        "$here/end-wine.sh" "$machine/prefix" "$state/wine.log"
    fi
    exit "$status" ;;
guest)
    export QUARVINE_CHILD_SECONDS=180
    "$here/guest/job.sh" "$state" 600 "$here/machine.sh" "$cache" "/tmp/quarvine-wine/$name" "$@"
    status=$?
    [ "$status" -eq 0 ] || "$here/guest/console-tail.sh" "$state"
    exit "$status" ;;
esac
if [ -f "$state/unavailable" ]; then
    echo "Skipped: $(cat "$state/unavailable")"
    exit 77
fi
echo "No Wine machine in $state: wine_start did not run, or failed"
exit 1
