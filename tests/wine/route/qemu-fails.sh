#!/usr/bin/env bash
# A qemu-system-x86_64 that exits at once, first on PATH, fails wine_start
# within a minute, with qemu's own message shown. Runs where the build's
# tier runs in the guest, whose kernel and initramfs are then ready.
# Usage: qemu-fails.sh BUILD_STATE STATE
set -uo pipefail
[ "$(cat "$1/route" 2>/dev/null)" = guest ] || { echo "Skipped: the tier does not run in the guest here"; exit 77; }
state=$2
mkdir -p "$state/bin"
cat >"$state/bin/qemu-system-x86_64" <<'QEMU'
#!/bin/sh
echo "qemu-system-x86_64: this qemu of the route test cannot start" >&2
exit 1
QEMU
chmod +x "$state/bin/qemu-system-x86_64"
started=$SECONDS
output=$(PATH=$state/bin:$PATH QUARVINE_WINE=guest timeout 120 "$(dirname "$0")/../start.sh" "$state/wine" 2>&1)
status=$?
took=$((SECONDS - started))
echo "$output"
echo "wine_start ended with $status after $took s"
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "FAILED: wine_start did not fail by itself"; exit 1; }
[ "$took" -le 60 ] || { echo "FAILED: wine_start took more than a minute to fail"; exit 1; }
grep -q "this qemu of the route test cannot start" <<<"$output" || { echo "FAILED: qemu's own message was not shown"; exit 1; }
