#!/usr/bin/env bash
# Builds Quarvine.dll and lays it out in dist/ as installer authors expect.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
cmake --install build/windows
echo "Built: $(ls dist/Plugins/x86-unicode/Quarvine.dll)"
