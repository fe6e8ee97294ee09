#!/usr/bin/env bash
# Makes the Wine prefix of one test run in STATE/prefix and starts its
# server, or writes to STATE/unavailable why this machine cannot run 32-bit
# Windows programs, so that the Wine tests skip themselves with that reason.
# STATE/environment holds what every Wine process of the run needs.
set -euo pipefail
state=$1
rm -rf "$state"
mkdir -p "$state"

unavailable() {
    echo "$1" >"$state/unavailable"
    echo "Wine tests will be skipped: $1"
    exit 0
}

command -v wine >/dev/null || unavailable "Wine is not installed (scripts/install-deps.sh installs it)"
# An emulator registered for 32-bit programs runs Wine too, minutes a process.
grep -qs 'interpreter .*qemu-i386' /proc/sys/fs/binfmt_misc/* &&
    unavailable "this machine runs 32-bit programs only through qemu's emulation, far too slow for Wine"
wine --version >/dev/null 2>&1 ||
    unavailable "this machine cannot run 32-bit programs: its kernel has 32-bit support off and no emulator is registered for them"

# The prefix stays inside the build folder, quiet, 32-bit, and asks for no
# Mono or Gecko.
cat >"$state/environment" <<VARIABLES
WINEPREFIX=$state/prefix
WINEARCH=win32
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=
VARIABLES
set -a
. "$state/environment"
set +a

started=$SECONDS
mkdir -p "$WINEPREFIX"
wineserver --persistent
wineboot --init
wine cmd /c exit 0 || { echo "Wine runs but cannot start a program in its new prefix" >&2; exit 1; }
echo "Wine prefix ready in $((SECONDS - started)) s: $WINEPREFIX"
