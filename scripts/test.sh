#!/usr/bin/env bash
# Every test: the module on the Linux stand-in (64-bit, then 32-bit under
# qemu-i386), and the checks on the built Quarvine.dll.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for workflow in native native32 windows; do
    cmake --workflow --preset "$workflow"
done
