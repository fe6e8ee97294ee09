#!/usr/bin/env bash
# What run.sh does after a Wine test program runs out of time, end-wine.sh on
# that program's prefix, ends that prefix's processes and no other prefix's.
# Runs where Wine runs, on a Wine machine of its own, whose environment
# machine.sh exported. The timed-out prefix, named to begin the run's
# prefix's path, which a match on the start alone would take too, has a
# Wine server and a process that carries the prefix, as every process that
# Wine starts does; the run's prefix runs linger.exe, which never exits, and
# must keep it and its server.
# Usage: end-one-prefix.sh LINGER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib.sh"
prefix=$WINEPREFIX
timed_out=${prefix%/*}/pre
rm -rf "$timed_out"
mkdir -p "$timed_out"
WINEPREFIX=$timed_out timeout 20 wineserver --persistent=300 </dev/null >/dev/null 2>&1
WINEPREFIX=$timed_out sleep 300 </dev/null >/dev/null 2>&1 &
cp "$1" "$prefix/drive_c/windows/linger.exe"
wine 'C:\windows\linger.exe' </dev/null >/dev/null 2>&1 &
for _ in $(seq 600); do
    [ -z "$(prefix_processes "$prefix" linger)" ] || break
    sleep 0.2
done
ours=$(prefix_processes "$prefix" linger)
server=$(prefix_processes "$prefix" wineserver)
[ -n "$ours" ] && [ -n "$(prefix_processes "$timed_out" wineserver)" ] && [ -n "$(prefix_processes "$timed_out" sleep)" ] ||
    fail "linger.exe, or the timed-out prefix's server and process, did not start within 120 s"

"$here/wine-side/end-wine.sh" "$timed_out" "$QUARVINE_WINE_MACHINE/wine.log"
status=$?
left=$(prefix_processes "$timed_out" | tr '\n' ' ')
kept=$(prefix_processes "$prefix" linger)
kept_server=$(prefix_processes "$prefix" wineserver)
kill -KILL $ours $left 2>/dev/null
rm -rf "$timed_out"
[ "$status" -eq 0 ] && [ -z "$left" ] || fail "processes of the timed-out prefix still run: $left"
[ "$kept" = "$ours" ] && [ "$kept_server" = "$server" ] ||
    fail "the run's prefix lost linger.exe ($ours, now ${kept:-none}) or its server ($server, now ${kept_server:-none})"
echo "end-wine.sh ended the timed-out prefix's processes; the run's linger.exe ($ours) and server ($server) run on"
