#!/usr/bin/env bash
# After the real wine_start: what the stopped one left was ended by it, and
# nothing of the build runs but what it started itself.
# Usage: interrupted-ended.sh BUILD_STATE RECORD
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/guest/qemu.sh"
. "$here/prefix-processes.sh"
state=$1
[ -f "$2/leftover" ] || { echo "Skipped: no wine_start was stopped (wine_route_interrupted skipped)"; exit 77; }
leftover=$(cat "$2/leftover")
# Some of Wine's own processes may end by themselves before wine_start looks.
named=
for pid in $leftover; do
    grep -qw "$pid" "$state/ended" && named=yes
done
[ -n "$named" ] ||
    { echo "FAILED: wine_start ended none of pids $leftover, which the stopped one left: $(cat "$state/ended")"; exit 1; }
if [ "$(cat "$state/route")" = guest ]; then
    guests=$(guests_of "$state" | tr '\n' ' ')
    recorded=$(recorded_guest "$state")
    [ "$guests" = "${recorded:+$recorded }" ] ||
        { echo "FAILED: guests of this build running: ${guests:-none}, recorded: ${recorded:-none}"; exit 1; }
    echo "wine_start ended the guest left behind (pid $leftover); guests running now: ${guests:-none}"
else
    running=" $(prefix_processes "$state/new/prefix" | tr '\n' ' ')"
    for pid in $leftover; do
        [[ $running != *" $pid "* ]] || { echo "FAILED: pid $pid, which the stopped wine_start left, still runs"; exit 1; }
    done
    echo "wine_start ended the Wine processes left behind (pids $leftover); running now: ${running# }"
fi
