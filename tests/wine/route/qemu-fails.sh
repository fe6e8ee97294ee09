#!/usr/bin/env bash
# A qemu-system-x86_64 that exits at once, first on PATH, fails wine_start
# within a minute, with qemu's own message shown, on every machine: the
# guest's kernel and initramfs are made ready first.
# Usage: qemu-fails.sh STATE
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
state=$1
mkdir -p "$state/bin"
"$here/guest/prepare.sh" >/dev/null 2>"$state/prepare.log" ||
    { cat "$state/prepare.log"; echo "FAILED: the guest's kernel could not be prepared"; exit 1; }
cat >"$state/bin/qemu-system-x86_64" <<'QEMU'
#!/bin/sh
echo "qemu-system-x86_64: this qemu of the route test cannot start" >&2
exit 1
QEMU
chmod +x "$state/bin/qemu-system-x86_64"
started=$SECONDS
output=$(PATH=$state/bin:$PATH QUARVINE_WINE=guest timeout 120 "$here/start.sh" "$state/wine" 2>&1)
status=$?
took=$((SECONDS - started))
echo "$output"
echo "wine_start ended with $status after $took s"
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "FAILED: wine_start did not fail by itself"; exit 1; }
[ "$took" -le 60 ] || { echo "FAILED: wine_start took more than a minute to fail"; exit 1; }
grep -q "this qemu of the route test cannot start" <<<"$output" || { echo "FAILED: qemu's own message was not shown"; exit 1; }
