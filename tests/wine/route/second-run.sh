#!/usr/bin/env bash
# A second test run of the same build, while the first one's Wine machine
# serves it (its guest, which holds the lock, or here the state that names
# the run and its cached machine), fails and leaves that machine as it was,
# on either route.
# Usage: second-run.sh BUILD_STATE
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/guest/qemu.sh"
state=$1
# What serves the first run: its guest, or the run and machine it records.
serving() {
    if [ "$(cat "$state/route")" = guest ]; then
        recorded_guest "$state"
    else
        cat "$state/owner" "$state/cache" 2>/dev/null | tr '\n' ' '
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
