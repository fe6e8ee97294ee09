#!/usr/bin/env bash
# Ends the Wine server of the test run and every Wine process of its prefix,
# also those a failed or timed-out test left hanging.
state=$1
[ -f "$state/environment" ] || exit 0
set -a
. "$state/environment"
set +a

timeout --kill-after=5 20 wineserver --kill </dev/null >>"$state/wine.log" 2>&1 || true

# What the server could not end is found by the prefix in its environment.
processes_of_prefix() {
    for environ in /proc/[0-9]*/environ; do
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            basename "$(dirname "$environ")"
    done
}
for attempt in 1 2 3 4 5; do
    left=$(processes_of_prefix || true)
    [ -z "$left" ] && exit 0
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null || true
    sleep 1
done
echo "Wine processes of $WINEPREFIX still running: $left" >&2
exit 1
