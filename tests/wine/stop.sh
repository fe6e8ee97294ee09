#!/usr/bin/env bash
# Ends the Wine machine of the test run: the guest, or Wine's server here and
# every Wine process of the prefix, also those a failed or timed-out test
# left hanging.
state=$1
[ -f "$state/environment" ] || exit 0

if [ "$(cat "$state/route" 2>/dev/null)" = guest ]; then
    pid=$(cat "$state/guest/qemu.pid" 2>/dev/null) || exit 0
    # The guest writes back what it holds and powers off when asked.
    timeout 5 bash -c "echo off >'$state/guest/control.in'" 2>/dev/null
    for _ in $(seq 30); do
        kill -0 "$pid" 2>/dev/null || exit 0
        sleep 1
    done
    kill -KILL "$pid" 2>/dev/null
    echo "the guest did not power off within 30 s and was ended" >&2
    exit 0
fi

prefix=$(sed -n 's/^WINEPREFIX=//p' "$state/environment")
# What this script starts must not carry the prefix: start.sh calls it with
# the prefix set.
unset WINEPREFIX
WINEPREFIX=$prefix timeout --kill-after=5 20 wineserver --kill </dev/null >>"$state/wine.log" 2>&1

# What the server could not end is found by the prefix in its environment,
# which this script and those that called it may have been started with.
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
