#!/usr/bin/env bash
# Every test: the checks on the built Quarvine.dll (with its size against the
# budget) and on the installers makensis compiles; the module on the Linux
# stand-in, and the same installer runs on the real DLL under Wine (in an
# emulated guest where the runner's kernel refuses 32-bit programs); then
# 32-bit under qemu-i386, under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
scripts/install-deps.sh
# CTest runs as many tests at once as there are processors.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# The Windows build comes first: the native tests run it under Wine. The
# Windows tier, every test labelled wine (tests/wine/), runs after the other
# native tests, timed on its own.
cmake --workflow --preset windows
cmake --preset native
cmake --build --preset native
ctest --preset native -LE '^wine$'
tier_started=$SECONDS
ctest --preset native -L '^wine$'
tier_seconds=$((SECONDS - tier_started))
for workflow in native32 sanitize fuzz; do
    cmake --workflow --preset "$workflow"
done
echo "The Windows tier took $tier_seconds s; the whole test command $((SECONDS - started)) s"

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
