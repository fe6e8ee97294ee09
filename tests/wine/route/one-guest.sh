#!/usr/bin/env bash
# After the real wine_start: the guest the stopped one left was ended by it,
# and no guest of the build runs but the one it recorded.
# Usage: one-guest.sh BUILD_STATE RECORD
set -uo pipefail
. "$(dirname "$0")/../guest/qemu.sh"
state=$1
[ -f "$2/leftover" ] || { echo "Skipped: no wine_start was stopped (wine_route_interrupted skipped)"; exit 77; }
leftover=$(cat "$2/leftover")
! is_guest_of "$leftover" "$state" || { echo "FAILED: the guest of the stopped wine_start still runs (pid $leftover)"; exit 1; }
grep -q "qemu pid $leftover" "$state/ended" ||
    { echo "FAILED: wine_start did not end the guest the stopped one left (pid $leftover)"; exit 1; }
guests=$(guests_of "$state" | tr '\n' ' ')
recorded=$(recorded_guest "$state")
[ "$guests" = "${recorded:+$recorded }" ] || { echo "FAILED: guests of this build running: ${guests:-none}, recorded: ${recorded:-none}"; exit 1; }
echo "wine_start ended the guest left behind (pid $leftover); guests running now: ${guests:-none}"
