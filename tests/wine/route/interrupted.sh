#!/usr/bin/env bash
# Stops a wine_start of the build's Wine state while its guest boots, as a
# killed test run would, and records the guest it left for one-guest.sh;
# the real wine_start after it must end that guest before it boots its own.
# Usage: interrupted.sh BUILD_STATE RECORD
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../guest/qemu.sh"
state=$1
record=$2
rm -rf "$record"
mkdir -p "$record"
# In a session of its own, so that it and all it started but the guest end
# together, as under a killed CTest.
setsid "$here/../start.sh" "$state" >"$record/start.log" 2>&1 &
start=$!
# The guest's pid is recorded within 60 s, once the kernel and initramfs
# are ready; wine_start may end before that where it runs no guest.
for _ in $(seq 60); do
    [ -z "$(recorded_guest "$state")" ] && kill -0 "$start" 2>/dev/null || break
    sleep 1
done
pid=$(recorded_guest "$state")
if [ -z "$pid" ]; then
    kill -KILL -- -"$start" 2>/dev/null
    cat "$record/start.log"
    [ "$(cat "$state/route" 2>/dev/null)" = guest ] || { echo "Skipped: the tier does not run in the guest here"; exit 77; }
    echo "FAILED: wine_start recorded no guest within 60 s"
    exit 1
fi
# Mid-boot.
sleep 5
kill -KILL -- -"$start"
sleep 1
cat "$record/start.log"
is_guest_of "$pid" "$state" || { echo "FAILED: the guest did not outlive its wine_start"; exit 1; }
[ ! -f "$state/guest/ready" ] || { echo "FAILED: the guest was ready before its wine_start was stopped"; exit 1; }
echo "$pid" >"$record/leftover"
echo "wine_start stopped; its guest (qemu pid $pid) runs on"
