#!/usr/bin/env bash
# Makes the Wine prefix of one test run in STATE/prefix and starts its
# server, or writes to STATE/unavailable why this machine cannot run 32-bit
# Windows programs, so that the Wine tests skip themselves with that reason.
# STATE/environment holds what every Wine process of the run needs.
#
# Wine's server and the services its first start launches outlive this
# script: they get no output of ours, only STATE/wine.log, or the test run
# would wait on them for ever.
set -euo pipefail
state=$1
rm -rf "$state"
mkdir -p "$state"
log=$state/wine.log
: >"$log"

unavailable() {
    echo "$1" >"$state/unavailable"
    echo "Wine tests will be skipped: $1"
    exit 0
}

# Wine's own programs: bounded in time, silent but for the log.
quietly() {
    timeout --kill-after=10 "$1" "${@:2}" </dev/null >>"$log" 2>&1
}

failed() {
    echo "$1; Wine's log ($log) ends:" >&2
    tail -n 40 "$log" >&2
    "$(dirname "$0")/stop.sh" "$state"
    exit 1
}

command -v wine >/dev/null || unavailable "Wine is not installed (scripts/install-deps.sh installs it)"
# An emulator registered for 32-bit programs runs Wine too, minutes a process.
grep -qs 'interpreter .*qemu-i386' /proc/sys/fs/binfmt_misc/* &&
    unavailable "this machine runs 32-bit programs only through qemu's emulation, far too slow for Wine"
# Wine's WoW64 mode would not help there: it sets up each 32-bit thread with a
# 32-bit system call, which such a kernel refuses as well.
version=$(timeout 20 wine --version 2>/dev/null </dev/null) ||
    unavailable "this machine cannot run 32-bit programs: its kernel has 32-bit support off (which Wine's WoW64 mode needs too) and no emulator is registered for them"
echo "$version" >"$state/version"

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
quietly 20 wineserver --persistent || failed "Wine's server did not start"
quietly 240 wineboot --init || failed "wineboot --init did not make the prefix within 4 minutes"
quietly 60 wine cmd /c exit 0 || failed "Wine runs but cannot start a program in its new prefix"
echo "$version: prefix ready in $((SECONDS - started)) s: $WINEPREFIX (Wine's output: $log)"
