#!/usr/bin/env bash
# Runs a test program of the Windows tier on the route wine_start chose:
# here, or in the guest. Each route bounds the program, and every program it
# starts, by its own measure, and says what it ended. Where no route can
# run, the program runs here and skips itself with the reason.
# Usage: run.sh STATE PROGRAM [ARGUMENT...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$1
shift
case $(cat "$state/route" 2>/dev/null) in
system)
    export QUARVINE_CHILD_SECONDS=120
    timeout --kill-after=10 300 "$@"
    status=$?
    [ "$status" -ne 124 ] || echo "ended after 300 s: $*"
    exit "$status" ;;
guest)
    export QUARVINE_CHILD_SECONDS=180
    "$here/guest/job.sh" "$state" 600 "$@"
    status=$?
    [ "$status" -eq 0 ] || "$here/guest/console-tail.sh" "$state"
    exit "$status" ;;
*)
    exec "$@" ;;
esac
