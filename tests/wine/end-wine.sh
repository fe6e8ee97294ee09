#!/usr/bin/env bash
# Ends Wine's server of a prefix and every Wine process of it, those the
# server cannot reach included, on the machine where it runs (this one or
# the guest). Exits 1 when some still run.
# Usage: end-wine.sh PREFIX LOG
set -uo pipefail
prefix=$1
log=$2
# What this script starts must not carry the prefix: its callers may have it set.
unset WINEPREFIX
WINEPREFIX=$prefix timeout --kill-after=5 20 wineserver --kill </dev/null >>"$log" 2>&1

# The rest are found by the prefix in their environment, which this script
# and those that called it may have been started with.
ours=" "
pid=$$
while [ "${pid:-0}" -gt 1 ]; do
    ours+="$pid "
    pid=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
done
find_left() {
    left=()
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $ours == *" $pid "* ]] && continue
        grep -qzxF "WINEPREFIX=$prefix" "$environ" 2>/dev/null && left+=("$pid")
    done
}
for _ in 1 2 3 4 5; do
    find_left
    [ ${#left[@]} -eq 0 ] && exit 0
    kill -KILL "${left[@]}" 2>/dev/null
    sleep 1
done
echo "Wine processes of $prefix still running: ${left[*]}" >&2
exit 1
