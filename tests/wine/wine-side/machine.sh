#!/usr/bin/env bash
# Runs a test program of the Windows tier on a Wine machine of its own, where
# Wine runs (the runner or the guest): a copy of the kept one in MACHINE
# (its machine.tar, made by cache.sh) with a Wine server of its own, which
# ends with the program. The program runs with the Wine machine's
# environment exported (wine_environment) and finds its folder through
# QUARVINE_WINE_MACHINE. A Wine machine whose program passed is removed; one
# whose program failed stays for a look in KEPT (from the guest's memory, on
# the state's share), all but its Windows folder.
# Usage: machine.sh CACHE MACHINE KEPT PROGRAM [ARGUMENT...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
cache=$1 machine=$2 kept=$3
shift 3
rm -rf "$machine"
mkdir -p "$machine"
tar -C "$machine" -xf "$cache/machine.tar" ||
    { echo "The Wine machine of $cache could not be copied to $machine"; exit 1; }
wine_environment "$machine"
export QUARVINE_WINE_MACHINE=$machine
# Should the program be stopped before it ends its server, the server waits
# 5 minutes for the next program, no longer.
timeout --kill-after=5 60 wineserver --persistent=300 </dev/null >>"$machine/wine.log" 2>&1 ||
    { echo "Wine's server did not start for $machine"; exit 1; }
"$@"
status=$?
"$here/end-wine.sh" "$WINEPREFIX" "$machine/wine.log" >/dev/null || status=1
# The cache's files are as old as its sums, unless written through a link.
written=$(find "$cache/prefix/drive_c/windows" -newer "$cache/sums" -print -quit 2>/dev/null)
[ -z "$written" ] || { echo "The program wrote into the cached Wine machine through a link: $written"; status=1; }
if [ "$status" -ne 0 ] && [ "$kept" != "$machine" ]; then
    rm -rf "$kept"
    mkdir -p "$kept"
    tar -C "$machine" -cf - --exclude=./prefix/drive_c/windows . | tar -C "$kept" -xf -
    echo "The failed program's Wine machine is kept in $kept"
fi
[ "$status" -ne 0 ] || rm -rf "$machine"
exit "$status"
