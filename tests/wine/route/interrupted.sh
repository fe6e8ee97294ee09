#!/usr/bin/env bash
# Stops a wine_start of the build's Wine state mid-way, as a killed test run
# would: while its guest boots, or, on this machine, while wineboot makes the
# prefix for the cache. Records what it left for interrupted-ended.sh; the real wine_start
# after it must end that before it starts its own.
# Usage: interrupted.sh BUILD_STATE RECORD
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/guest/qemu.sh"
. "$here/prefix-processes.sh"
state=$1
record=$2
rm -rf "$record"
mkdir -p "$record"

# What the stopped wine_start would leave once it is mid-way: the guest's
# pid, or the pids of the prefix's Wine processes while wineboot runs.
mid_way() {
    case $(cat "$state/route" 2>/dev/null) in
    guest) recorded_guest "$state" ;;
    system)
        local processes
        processes=$(prefix_processes "$state/new/prefix")
        for pid in $processes; do
            if grep -qa wineboot "/proc/$pid/cmdline" 2>/dev/null; then
                echo $processes
                return
            fi
        done ;;
    esac
}

# With a cache that holds the guest's kernel but no Wine machine, so that
# wineboot runs here. In a session of its own, so that it and all it started
# but the guest or Wine's server end together, as under a killed CTest.
caches=${XDG_CACHE_HOME:-$HOME/.cache}/quarvine
mkdir -p "$record/cache/quarvine"
for kernel in "$caches"/guest-*; do
    [ ! -d "$kernel" ] || ln -s "$kernel" "$record/cache/quarvine/"
done
XDG_CACHE_HOME=$record/cache setsid "$here/start.sh" "$state" >"$record/start.log" 2>&1 &
start=$!
# Mid-way within 60 s, once the kernel and initramfs are ready; wine_start
# may end before that where no route can run.
left=
for _ in $(seq 300); do
    left=$(mid_way)
    [ -z "$left" ] && kill -0 "$start" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$left" ]; then
    kill -KILL -- -"$start" 2>/dev/null
    cat "$record/start.log"
    [ -f "$state/unavailable" ] && { echo "Skipped: $(cat "$state/unavailable")"; exit 77; }
    echo "FAILED: wine_start was not seen mid-way within 60 s"
    exit 1
fi
# A guest is stopped mid-boot; wineboot at once, as it may end soon here.
[ "$(cat "$state/route")" = system ] || sleep 5
kill -KILL -- -"$start"
sleep 1
cat "$record/start.log"
[ "$(cat "$state/route")" = system ] || [ ! -f "$state/guest/ready" ] ||
    { echo "FAILED: the guest was ready before its wine_start was stopped"; exit 1; }
outlived=
for pid in $left; do
    [ -d "/proc/$pid" ] && outlived+="$pid "
done
[ -n "$outlived" ] || { echo "FAILED: nothing of the stopped wine_start outlived it"; exit 1; }
echo "$outlived" >"$record/leftover"
echo "wine_start stopped on route $(cat "$state/route"); left running: pids $outlived"
