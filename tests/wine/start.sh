#!/usr/bin/env bash
# Makes the Wine machine of one test run on the route QUARVINE_WINE names,
# or writes to STATE/unavailable why no route can run here, so that the Wine
# tests skip themselves with that reason:
#   system  Wine on this machine, with its prefix in STATE/prefix;
#   guest   Wine in an emulated guest on this machine's root, under Debian's
#           own kernel, which runs 32-bit programs where this one does not;
#           the prefix lives in the guest's memory;
#   auto    (the default) system where this machine runs 32-bit Windows
#           programs, guest elsewhere;
#   off     no Wine tests.
# STATE/route names the route and STATE/where says where Wine runs,
# STATE/environment holds what every Wine process of the run needs,
# STATE/version the Wine that answers.
#
# Wine's server, the services its first start launches and the guest
# outlive this script: they get no output of ours, only files in STATE, or
# the test run would wait on them for ever.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$1
rm -rf "$state"
mkdir -p "$state"
log=$state/wine.log
: >"$log"
started=$SECONDS

unavailable() {
    echo "$1" >"$state/unavailable"
    echo "Wine tests will be skipped: $1"
    exit 0
}

failed() {
    echo "$1; Wine's log ($log) ends:" >&2
    tail -n 40 "$log" >&2
    "$here/guest/console-tail.sh" "$state" >&2
    "$here/stop.sh" "$state"
    exit 1
}

command -v wine >/dev/null || unavailable "Wine is not installed (scripts/install-deps.sh installs it)"
route=${QUARVINE_WINE:-auto}
case $route in
auto | system | guest) ;;
off) unavailable "QUARVINE_WINE=off" ;;
*) unavailable "QUARVINE_WINE=$route is none of auto, system, guest and off" ;;
esac

# 32-bit programs through a registered emulator would run Wine here too, but
# at minutes a process.
if [ "$route" != guest ]; then
    if grep -qs 'interpreter .*qemu-i386' /proc/sys/fs/binfmt_misc/*; then
        why="this machine runs 32-bit programs only through qemu-i386, far too slow for Wine"
    elif ! timeout 20 wine --version </dev/null >/dev/null 2>&1; then
        # Wine's WoW64 mode would not help: it sets up each 32-bit thread with
        # a 32-bit system call, which such a kernel refuses as well.
        why="this machine cannot run 32-bit programs: its kernel has 32-bit support off"
    fi
    if [ -z "${why:-}" ]; then
        route=system
    elif [ "$route" = system ]; then
        unavailable "QUARVINE_WINE=system, but $why"
    else
        route=guest
    fi
fi
[ "$route" = system ] || command -v qemu-system-x86_64 >/dev/null ||
    unavailable "${why:-QUARVINE_WINE=guest}, and the emulated guest needs qemu-system-x86 (scripts/install-deps.sh installs it)"
echo "$route" >"$state/route"

# The prefix is quiet, 32-bit and asks for no Mono or Gecko. In the guest it
# lives in memory: a prefix on the share makes every Windows process slower.
prefix=$state/prefix
[ "$route" = system ] || prefix=/tmp/quarvine-wine/prefix
cat >"$state/environment" <<VARIABLES
WINEPREFIX=$prefix
WINEARCH=win32
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=
VARIABLES

if [ "$route" = system ]; then
    "$here/prefix.sh" "$state" || failed "the Wine prefix was not made"
    where="on this machine"
else
    cache=$("$here/guest/prepare.sh" 2>>"$log") || failed "the guest's kernel could not be prepared"
    "$here/guest/boot.sh" "$state" "$cache" || failed "the guest did not start"
    "$here/guest/job.sh" "$state" 1200 "$here/prefix.sh" "$state" || failed "the Wine prefix was not made in the guest"
    where="in the emulated guest (kernel $(cat "$cache/release"), $(cat "$state/guest/emulation"))"
fi
echo "$where" >"$state/where"
echo "Route $route: $(cat "$state/version") $where, prefix $prefix ready in $((SECONDS - started)) s"
