#!/usr/bin/env bash
# Ends Wine's server of a prefix and every Wine process of it, those the
# server cannot reach included, where it runs (the runner or
# the guest). Says what it ended; exits 1 when some still run. Ends
# within 30 s.
# Usage: end-wine.sh PREFIX LOG
set -uo pipefail
. "$(dirname "$0")/../lib.sh"
# Run without the prefix that a caller may have set: a process shows the
# environment it started with, and so does each subshell forked from it.
[ -z "${WINEPREFIX+set}" ] || exec env -u WINEPREFIX "$0" "$@"
prefix=$1
log=$2
found=$(prefix_processes "$prefix" | tr '\n' ' ')
[ -n "$found" ] || exit 0
WINEPREFIX=$prefix timeout --kill-after=5 20 wineserver --kill </dev/null >>"$log" 2>&1
# Then those the server could not reach.
end_found 1 prefix_processes "$prefix" || { echo "Wine processes of $prefix still running: $left_pids" >&2; exit 1; }
echo "Ended the Wine processes of $prefix: pids ${found% }"
