#!/usr/bin/env bash
# Builds the package for installer authors into dist/, then shows what
# Quarvine does: the example compiled into a real installer and run with its
# uninstaller under Wine, or, where Wine cannot run, through the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
rm -rf dist
cmake --install build/windows
echo
echo "The package, in dist/, with its release archive and checksum:"
find dist -type f | sort | sed 's/^/  /'
(cd dist && sha256sum -c SHA256SUMS)

echo
status=0
scripts/run-example-wine.sh build/windows dist || status=$?
[ "$status" -eq 3 ] || exit "$status"
echo "Wine cannot run 32-bit Windows programs on this machine, so the example runs"
echo "through the stand-in host instead: the native module, the same script."

# The example runs on the native module, the host and the stand-in upload library.
cmake --preset native >/dev/null
cmake --build --preset native --target Quarvine quarvine-host MBStatisticsUpload
echo
scripts/run-example.sh build/native dist/Examples/Quarvine/Example.nsi
