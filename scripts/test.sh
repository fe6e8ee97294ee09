#!/usr/bin/env bash
# Every test: the module on the Linux stand-in (64-bit, then 32-bit under
# qemu-i386, then under AddressSanitizer and UndefinedBehaviorSanitizer), a
# short run of each fuzzer, and the checks on the built Quarvine.dll (with
# its size against the budget) and on the example compiled with makensis.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for workflow in native native32 sanitize fuzz windows; do
    cmake --workflow --preset "$workflow"
done
