#!/usr/bin/env bash
# Runs COMMAND, in this folder, on the system route where the runner's
# kernel refuses 32-bit programs: in an emulated guest of its own, booted by
# start.sh on BUILD/wine-system-in-guest and ended after, where Wine runs as
# on a runner whose kernel runs them. There BUILD is a copy in the guest's
# memory, and the user's caches a folder of its own beside it, so COMMAND
# writes neither of the runner's; its Wine machine is made anew each time.
# The guest's own mounts need root. Ends within SECONDS and the bounds of
# start.sh and stop.sh.
# Usage: system-in-guest.sh BUILD SECONDS COMMAND [ARGUMENT...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
build=$(realpath "$1")
seconds=$2
shift 2
[ "$(id -u)" -eq 0 ] || { echo "system-in-guest.sh needs root, for the guest's own mounts" >&2; exit 1; }
state=$build/wine-system-in-guest
trap '"$here/stop.sh" "$state"' EXIT
QUARVINE_WINE=guest "$here/start.sh" "$state" || exit 1
"$here/job.sh" "$state" "$seconds" unshare --mount "$here/../guest/system-route.sh" "$build" "$@"
