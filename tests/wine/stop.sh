#!/usr/bin/env bash
# Ends the Wine machines of a build's test run: its guest, or here every Wine
# process of their prefixes, servers included, also what a run stopped
# half-way or a timed-out test left. Says what it ended; exits 1 when something of it
# still runs.
# Usage: stop.sh STATE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/guest/qemu.sh"
state=$1
[ -d "$state" ] || exit 0
guest=$state/guest

pid=$(recorded_guest "$state")
if [ -n "$pid" ] && [ -f "$guest/ready" ]; then
    # A guest that took jobs writes back what it holds and powers off when
    # asked. Opened read-write, the fifo never waits for a reader.
    exec 3<>"$guest/control.in"
    echo off >&3
    for _ in $(seq 30); do
        is_guest_of "$pid" "$state" || break
        sleep 1
    done
fi
# A guest that never got ready, or did not power off within 30 s, holds
# nothing worth keeping; nor does one whose pid was never recorded.
for pid in $(guests_of "$state"); do
    for signal in TERM KILL; do
        kill -"$signal" "$pid" 2>/dev/null
        for _ in $(seq 10); do
            is_guest_of "$pid" "$state" || break
            sleep 1
        done
        is_guest_of "$pid" "$state" || break
    done
    echo "Ended the guest of $state (qemu pid $pid), which did not power off"
done

# Here, the Wine machine being made for the cache and those of the programs.
if [ "$(cat "$state/route" 2>/dev/null)" = system ]; then
    for prefix in "$state/new/prefix" "$state"/machines/*/prefix; do
        "$here/end-wine.sh" "$prefix" "$state/wine.log" || exit 1
    done
fi
left=$(guests_of "$state")
[ -z "$left" ] || { echo "A guest of $state still runs: pid $left" >&2; exit 1; }
rm -f "$state/owner"
