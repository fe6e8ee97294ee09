#!/usr/bin/env bash
# What run.sh does after a Wine test program runs out of time, end-wine.sh on
# that program's prefix, ends that prefix's processes and no other prefix's.
# Runs where Wine runs: a copy of the run's prefix plays the timed-out one,
# named to begin the run's prefix's path, which a match on the start alone
# would take too; both run linger.exe, which never exits, and the run's
# prefix must keep it and its server.
# Usage: end-one-prefix.sh STATE LINGER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/prefix-processes.sh"
state=$1
while IFS='=' read -r name value; do
    export "$name=$value"
done <"$state/environment"
prefix=$WINEPREFIX
timed_out=${prefix%/*}/pre
rm -rf "$timed_out"
cp -a "$prefix" "$timed_out"

# The pids of PREFIX's processes whose command line holds TEXT.
running() {
    for pid in $(prefix_processes "$1"); do
        grep -qa "$2" "/proc/$pid/cmdline" 2>/dev/null && echo "$pid"
    done
}
for machine in "$prefix" "$timed_out"; do
    cp "$2" "$machine/drive_c/windows/linger.exe"
    WINEPREFIX=$machine wine 'C:\windows\linger.exe' </dev/null >/dev/null 2>&1 &
done
for _ in $(seq 600); do
    [ -z "$(running "$prefix" linger)" ] || [ -z "$(running "$timed_out" linger)" ] || break
    sleep 0.2
done
ours=$(running "$prefix" linger)
server=$(running "$prefix" wineserver)
[ -n "$ours" ] && [ -n "$(running "$timed_out" linger)" ] ||
    { echo "FAILED: linger.exe did not start in both prefixes within 120 s"; exit 1; }

"$here/end-wine.sh" "$timed_out" "$state/wine.log"
status=$?
left=$(prefix_processes "$timed_out" | tr '\n' ' ')
kept=$(running "$prefix" linger)
kept_server=$(running "$prefix" wineserver)
kill -KILL $ours 2>/dev/null
rm -rf "$timed_out"
[ "$status" -eq 0 ] && [ -z "$left" ] || { echo "FAILED: processes of the timed-out prefix still run: $left"; exit 1; }
[ "$kept" = "$ours" ] && [ "$kept_server" = "$server" ] ||
    { echo "FAILED: the run's prefix lost linger.exe ($ours, now ${kept:-none}) or its server ($server, now ${kept_server:-none})"; exit 1; }
echo "end-wine.sh ended the timed-out prefix's processes; the run's linger.exe ($ours) and server ($server) run on"
