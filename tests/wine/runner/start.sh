#!/usr/bin/env bash
# Makes the Wine machine of one test run on the route QUARVINE_WINE names,
# and is the one place that decides whether the Windows tier can run:
#   system  Wine on the runner, with its Wine machines in STATE/machines;
#   guest   Wine in an emulated guest on the runner's root, under Debian's
#           own kernel, which runs 32-bit programs where this one does not;
#           the Wine machines live in the guest's memory;
#   auto    (the default) system where the runner runs 32-bit Windows
#           programs, guest elsewhere;
#   off     no Wine tests: nothing is booted or made.
# Where no route can run (off, or Wine or qemu not installed), it writes why
# to STATE/unavailable and the Wine tests skip; an unknown route, or one
# forced where it cannot run, fails here. The state's files are those that
# README.md beside the scripts lists.
#
# First it ends what an earlier run of this state left, then holds
# STATE/lock for the run: the guest inherits it. The guest outlives this
# script and gets no output of ours, only files in STATE, or the test run
# would wait on it for ever. Each step has its bound; together they end
# within 2,000 s, before CTest's backstop.
# Usage: start.sh STATE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
mkdir -p "$1"
state=$(realpath "$1")
log=$state/wine.log
started=$SECONDS

# A run whose CTest still runs uses the state, whether or not its guest
# holds the lock: on the runner, nothing of Wine runs between its
# programs. The claim makes the check and the taking one step, so that of
# two starts at once the second sees the first's owner; nothing that
# outlives this script holds it.
exec 8>>"$state/claim"
flock -w 60 8 || { echo "$state/claim is still held after 60 s, by another wine_start of this state" >&2; exit 1; }
read -r owner 2>/dev/null <"$state/owner" || owner=
if [ -n "$owner" ] && [ "${owner%% *}" != "$PPID" ] && still_runs "$owner"; then
    echo "Another test run of this build (pid ${owner%% *}) uses its Wine machine in $state" >&2
    exit 1
fi
exec 9>>"$state/lock"
ended=$("$here/stop.sh" "$state" 2>&1) || { echo "$ended" >&2; exit 1; }
[ -z "$ended" ] || echo "An earlier run of this build left its Wine machine: $ended"
# The leftovers that held the lock are gone within 10 s.
flock -w 10 9 || { echo "$state/lock is still held, by a process stop.sh does not know" >&2; exit 1; }
find "$state" -mindepth 1 -maxdepth 1 ! -name lock ! -name claim -exec rm -rf {} +
identity "$PPID" >"$state/owner"
echo "$ended" >"$state/ended"
: >"$log"
export QUARVINE_WINE_RUN=$state
exec 8>&-

unavailable() {
    echo "$1" >"$state/unavailable"
    echo "Wine tests will be skipped: $1"
    exit 0
}

failed() {
    echo "$1" >&2
    show_logs "$state" >&2
    "$here/stop.sh" "$state" >&2
    exit 1
}

route=${QUARVINE_WINE:-auto}
case $route in
auto | system | guest) ;;
off) unavailable "QUARVINE_WINE=off" ;;
*)
    echo "QUARVINE_WINE=$route is none of auto, system, guest and off" >&2
    exit 1 ;;
esac
command -v wine >/dev/null || unavailable "Wine is not installed (scripts/install-deps.sh installs it)"

# 32-bit programs through a registered emulator would run Wine here too, but
# at minutes a process.
if [ "$route" != guest ]; then
    if grep -qs 'interpreter .*qemu-i386' /proc/sys/fs/binfmt_misc/*; then
        why="the runner runs 32-bit programs only through qemu-i386, far too slow for Wine"
    elif ! timeout 20 wine --version </dev/null >/dev/null 2>&1; then
        # Wine's WoW64 mode would not help: it sets up each 32-bit thread with
        # a 32-bit system call, which such a kernel refuses as well.
        why="the runner cannot run 32-bit programs: its kernel has 32-bit support off"
    fi
    if [ -z "${why:-}" ]; then
        route=system
    elif [ "$route" = system ]; then
        echo "QUARVINE_WINE=system, but $why" >&2
        exit 1
    else
        route=guest
    fi
fi
[ "$route" = system ] || command -v qemu-system-x86_64 >/dev/null ||
    unavailable "${why:-QUARVINE_WINE=guest}, and the emulated guest needs qemu-system-x86 (scripts/install-deps.sh installs it)"
echo "$route" >"$state/route"
# Without the run's mark or its lock, so that wine_stop leaves it to end by
# itself and the next run's lock does not wait for it.
env -u QUARVINE_WINE_RUN setsid "$here/watch.sh" "$state" "$(cat "$state/owner")" </dev/null >/dev/null 2>&1 9>&- &

if [ "$route" = guest ]; then
    kernel=$(timeout 300 "$here/prepare.sh" 2>>"$log") ||
        failed "the guest's kernel was not prepared (bound: 300 s)"
    "$here/boot.sh" "$state" "$kernel" || failed "the guest did not start"
    where="in the emulated guest (kernel $(cat "$kernel/release"), $(cat "$state/guest/emulation"))"
else
    where="on the runner"
fi
"$here/cache.sh" "$state" >"$state/cache" 2>>"$log" || failed "the Wine machine could not be made"
cat "$(cat "$state/cache")/version" >"$state/version"
echo "$where" >"$state/where"
echo "Route $route: $(cat "$state/version") $where, Wine machine $(cat "$state/cache") ready in $((SECONDS - started)) s"
