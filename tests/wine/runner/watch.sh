#!/usr/bin/env bash
# Stands by the test run that took STATE. A Ctrl-C at the terminal ends its
# CTest (OWNER, an identity) at once, without wine_stop: then this ends
# what the run left (its guest, or its Wine here) as wine_stop would, and
# writes what it ended to STATE/wine.log. Ends with the run: when wine_stop
# has stopped it, or another run has taken the state. Looks once a second.
# Usage: watch.sh STATE OWNER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
state=$1
owner=$2
taken_by_owner() {
    [ "$(cat "$state/owner" 2>/dev/null)" = "$owner" ]
}
while taken_by_owner && still_runs "$owner"; do
    sleep 1
done
# Stopped by wine_stop, or the folder gone: nothing to touch.
taken_by_owner || exit 0
# A wine_start of the next run takes its turn before or after this one.
exec 8>>"$state/claim" || exit 0
flock -w 60 8 || exit 1
taken_by_owner || exit 0
echo "The run's CTest (pid ${owner%% *}) ended without wine_stop" >>"$state/wine.log"
"$here/stop.sh" "$state" >>"$state/wine.log" 2>&1
