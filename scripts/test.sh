#!/usr/bin/env bash
# Every test: the checks on the built Quarvine.dll (with its size against the
# budget) and on the installers makensis compiles; the module on the Linux
# stand-in, and the same installer runs on the real DLL under Wine (in an
# emulated guest where this machine's kernel refuses 32-bit programs); then
# 32-bit under qemu-i386, under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
scripts/install-deps.sh
# The Windows build comes first: the native tests run it under Wine.
for workflow in windows native native32 sanitize fuzz; do
    cmake --workflow --preset "$workflow"
done

# The tier's time is that of its tests, as CTest timed them: the Wine tests
# (NAME_wine) and those of its machinery (wine_*).
tier=$(awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
    /^Test time = / && name ~ /^wine_|_wine$/ { total += $4 }
    END { printf "%d", total }' build/native/Testing/Temporary/LastTest.log)
echo "The Windows tier took $tier s; the whole test command $((SECONDS - started)) s"

# The last line says whether the shipped DLL was proven: only the Windows
# tier runs it, and only QUARVINE_WINE=off turns that off without failing.
wine=build/native/wine
if [ -f "$wine/route" ]; then
    echo "The Windows tier ran on route $(cat "$wine/route"): $(cat "$wine/version") $(cat "$wine/where")"
elif [ "${QUARVINE_WINE:-}" = off ]; then
    echo "Quarvine.dll was not verified: the Windows tier is off (QUARVINE_WINE=off)"
else
    echo "Quarvine.dll was not verified: the Windows tier did not run: $(cat "$wine/unavailable" 2>/dev/null)" >&2
    exit 1
fi
