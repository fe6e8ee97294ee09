#!/usr/bin/env bash
# Makes the test run's Wine prefix and starts its server, on the machine
# that runs Wine for the run: this one or the guest. Writes STATE/version.
set -euo pipefail
state=$1
log=$state/wine.log
# One NAME=VALUE a line, values as they are: not shell syntax.
while IFS='=' read -r name value; do
    export "$name=$value"
done <"$state/environment"
# Wine is slower by far in the guest.
scale=1
[ "$(cat "$state/route")" = system ] || scale=3

# Wine's own programs: bounded in time, silent but for the log.
quietly() {
    timeout --kill-after=10 $(($1 * scale)) "${@:2}" </dev/null >>"$log" 2>&1
}

wine --version >"$state/version"
mkdir -p "$WINEPREFIX" "$HOME"
# The server waits 20 minutes for the next program, no longer: a run stopped
# half-way leaves it running no longer than that.
quietly 20 wineserver --persistent=1200 || { echo "Wine's server did not start" >&2; exit 1; }
quietly 240 wineboot --init || { echo "wineboot --init did not make the prefix within $((240 * scale)) s" >&2; exit 1; }
quietly 60 wine cmd /c exit 0 || { echo "Wine runs but cannot start a program in its new prefix" >&2; exit 1; }
