#!/usr/bin/env bash
# A second test run of the same build, while the first one's Wine machine
# (its guest, or Wine's server here, which holds the lock) serves it, fails
# and leaves that machine running, on either route.
# Usage: second-run.sh BUILD_STATE
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/guest/qemu.sh"
. "$here/prefix-processes.sh"
state=$1
# What serves the first run: its guest, or Wine's server of its prefix.
serving() {
    if [ "$(cat "$state/route")" = guest ]; then
        recorded_guest "$state"
    else
        for pid in $(prefix_processes "$(sed -n 's/^WINEPREFIX=//p' "$state/environment")"); do
            grep -qa wineserver "/proc/$pid/cmdline" 2>/dev/null && echo "$pid"
        done
    fi
}
before=$(serving)
[ -n "$before" ] || { echo "FAILED: nothing serves this build's Wine machine"; exit 1; }
output=$(timeout 60 "$here/start.sh" "$state" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "FAILED: the second run's wine_start ended with $status, not 1"; exit 1; }
grep -q "^Another test run of this build (pid [0-9]*) uses its Wine machine" <<<"$output" ||
    { echo "FAILED: the second run did not say that another run uses the Wine machine"; exit 1; }
after=$(serving)
[ "$after" = "$before" ] || { echo "FAILED: what served the first run changed: $before, now ${after:-nothing}"; exit 1; }
echo "The second run was refused; the first run's Wine machine runs on: $before"
