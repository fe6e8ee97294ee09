#!/usr/bin/env bash
# A wine_start stopped mid-way, as a killed test run stops it: on the guest
# route once its guest runs, booting or ready; here while wineboot makes the
# Wine machine for an empty cache. What it left outlives it, with a script
# of a test program held out of the stop's reach. The run's watcher ends
# them with no run after it; where the watcher was killed too, the next
# wine_start ends them first, whatever route it then takes (here none: off).
# On a state and a cache of its own; the guest's kernel is taken from the
# user's caches, read only, where they hold one.
# Usage: interrupted.sh FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib.sh"
folder=$1
state=$folder/wine
# A run of this test that was stopped itself may have left its wine_start
# running, and what that started.
"$here/runner/stop.sh" "$state" >/dev/null || fail "what an earlier run of this test left still runs"
rm -rf "$folder"
mkdir -p "$folder/cache/quarvine"
trap '"$here/runner/stop.sh" "$state" >/dev/null' EXIT
for kernel in "$caches"/guest-*; do
    [ ! -d "$kernel" ] || ln -s "$kernel" "$folder/cache/quarvine/"
done
export XDG_CACHE_HOME=$folder/cache

# What the stopped wine_start leaves once it is mid-way: the guest, or the
# processes of the prefix that wineboot makes.
mid_way() {
    case $(cat "$state/route" 2>/dev/null) in
    guest) recorded_guest "$state" | cut -d ' ' -f 1 ;;
    system) [ -z "$(prefix_processes "$state/new/prefix" wineboot)" ] || prefix_processes "$state/new/prefix" ;;
    esac
}

# Stops a wine_start mid-way, and sets outlived to the identities of what it
# left running. In a session of its own, under a shell that stands for its
# CTest, so that they and all they started but the guest or Wine's server
# end together, as under a killed CTest. The shell carries the run's mark,
# so that, should this test itself be stopped, the next run of it ends the
# shell and all it started. With "and-watcher", the run's watcher is killed
# as well.
stop_mid_way() {
    QUARVINE_WINE_RUN=$(realpath -m "$state") setsid bash -c '"$0" "$1"; exit $?' "$here/runner/start.sh" "$state" \
        >"$folder/start.log" 2>&1 &
    local start=$! left
    for _ in $(seq 600); do
        left=$(mid_way)
        [ -z "$left" ] && kill -0 "$start" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$left" ]; then
        kill -KILL -- -"$start" 2>/dev/null
        wait "$start" 2>/dev/null
        cat "$folder/start.log"
        [ ! -f "$state/unavailable" ] || { echo "Skipped: $(cat "$state/unavailable")"; exit 77; }
        fail "wine_start was not seen mid-way within 120 s"
    fi
    # What stands for a test program's script that timeout held out of the
    # reach of the Ctrl-C, as run.sh's is on the runner: only the run's mark
    # tells it.
    QUARVINE_WINE_RUN=$(realpath "$state") setsid timeout 300 sleep 300 &
    left+=" $!"
    if [ "${1:-}" = and-watcher ]; then
        # The watcher is started before the guest or wineboot, but may not be exec'd yet.
        local try
        for try in $(seq 51); do
            ! pkill -KILL -f "runner/watch.sh $(realpath "$state") " || break
            [ "$try" -lt 51 ] || fail "the run's watcher was not seen within 10 s"
            sleep 0.2
        done
    fi
    kill -KILL -- -"$start" 2>/dev/null
    wait "$start" 2>/dev/null
    cat "$folder/start.log"
    mapfile -t outlived < <(identities $left)
    [ "${#outlived[@]}" -gt 0 ] || fail "nothing of the wine_start stopped on route $(cat "$state/route") outlived it"
    echo "wine_start stopped on route $(cat "$state/route"), ${1:-watcher kept}; left running: pids ${outlived[*]%% *}"
}

stop_mid_way and-watcher
output=$(QUARVINE_WINE=off "$here/runner/start.sh" "$state" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "the next wine_start failed"
named=
for id in "${outlived[@]}"; do
    ! still_runs "$id" || fail "pid ${id%% *}, which the stopped wine_start left, still runs"
    ! grep -qw "${id%% *}" "$state/ended" || named=yes
done
# Some of Wine's own processes may end by themselves before wine_start looks.
[ -n "$named" ] || fail "the next wine_start named none of pids ${outlived[*]%% *} as ended"
"$here/runner/stop.sh" "$state" >/dev/null || fail "the off run's wine_stop failed"

# The watcher's stop.sh takes at most 80 s.
stop_mid_way
for _ in $(seq 450); do
    running=
    for id in "${outlived[@]}"; do
        ! still_runs "$id" || running+=" ${id%% *}"
    done
    [ -n "$running" ] || [ -f "$state/owner" ] || break
    sleep 0.2
done
[ -z "$running" ] || fail "90 s after the run's CTest ended, pids$running it left still run"
[ ! -f "$state/owner" ] || fail "90 s after the run's CTest ended, its state is still taken"
grep -q "ended without wine_stop" "$state/wine.log" || fail "the watcher did not say why it stopped the run"
echo "With no run after it, the run's watcher ended all it left"
rm -rf "$folder"
