#!/usr/bin/env bash
# Builds the package for installer authors into dist/, then runs its example
# installer through the stand-in host to show what Quarvine does.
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

# The example runs on the native module, the host and the stand-in upload library.
cmake --preset native >/dev/null
cmake --build --preset native --target Quarvine quarvine-host MBStatisticsUpload
echo
scripts/run-example.sh build/native dist/Examples/Quarvine/Example.nsi
