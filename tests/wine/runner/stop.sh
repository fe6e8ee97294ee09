#!/usr/bin/env bash
# Ends the Wine machines of a test run: its guest, or here every Wine
# process of their prefixes, servers included, also what a run stopped
# half-way or a timed-out test left. Says what it ended; exits 1 when
# something of it still runs. Ends within 80 s.
# Usage: stop.sh STATE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
[ -d "$1" ] || exit 0
state=$(realpath "$1")
guest=$state/guest

id=$(recorded_guest "$state")
if [ -n "$id" ] && [ -f "$guest/ready" ]; then
    # A guest that took jobs writes back what it holds and powers off when
    # asked. Opened read-write, the fifo never waits for a reader.
    exec 3<>"$guest/control.in"
    echo off >&3
    for _ in $(seq 100); do
        still_runs "$id" || { echo "Powered off the guest of $state (qemu pid ${id%% *})"; break; }
        sleep 0.2
    done
fi
# A guest that never got ready, or did not power off within 20 s, holds
# nothing worth keeping; nor does one whose pid was never recorded.
mapfile -t guests < <(guests_of "$state")
if [ "${#guests[@]}" -gt 0 ]; then
    left=$(end_processes 10 "${guests[@]}")
    echo "Ended the guest of $state (qemu pid ${guests[*]%% *}), which did not power off"
    [ -z "$left" ] || { echo "A guest of $state still runs: pid $left" >&2; exit 1; }
fi

# Whatever else of a stopped run outlived it carries its mark (lib.sh):
# a script that timeout held out of the Ctrl-C's reach, and all it started,
# a guest it booted after the guest's end above among them.
end_found 2 processes_with "QUARVINE_WINE_RUN=$state"
status=$?
[ -z "$ended_pids" ] || echo "Ended what a stopped run of $state left running: pids $ended_pids"
[ "$status" -eq 0 ] || { echo "Processes of a run of $state still running: pids $left_pids" >&2; exit 1; }

# Here, the Wine machine being made for the cache and those of the programs,
# side by side.
if [ "$(cat "$state/route" 2>/dev/null)" = system ]; then
    status=0
    for prefix in "$state/new/prefix" "$state"/machines/*/prefix; do
        [ ! -d "$prefix" ] || "$here/../wine-side/end-wine.sh" "$prefix" "$state/wine.log" &
    done
    for job in $(jobs -p); do
        wait "$job" || status=1
    done
    [ "$status" -eq 0 ] || exit 1
fi
rm -f "$state/owner"
