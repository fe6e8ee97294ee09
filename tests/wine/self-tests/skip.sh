#!/usr/bin/env bash
# Runs the two Wine tests in FOLDER (its CTestTestfile.cmake is made by the
# build): the one that prints a skip line and then fails must fail, the one
# with no route must skip.
# Usage: skip.sh FOLDER
set -uo pipefail
. "$(dirname "$0")/../lib.sh"
folder=$1
rm -rf "$folder/system" "$folder/off"
mkdir -p "$folder/system" "$folder/off"
echo system >"$folder/system/route"
echo "QUARVINE_WINE=off" >"$folder/off/unavailable"
# The system route's Wine machine: an empty one, whose server need not run, as
# the program starts no Windows process.
machine=$folder/system/machine
mkdir -p "$machine/prefix" "$machine/home" "$folder/bin"
tar -C "$machine" -cf "$machine/machine.tar" ./prefix ./home
echo "$machine" >"$folder/system/cache"
printf '#!/bin/sh\n' >"$folder/bin/wineserver"
chmod +x "$folder/bin/wineserver"
output=$(PATH=$folder/bin:$PATH ctest --test-dir "$folder" --output-on-failure 2>&1)
echo "$output"
grep -Eq "failed_after_skip_line .*\*\*\*Failed" <<<"$output" ||
    fail "a test that failed after printing a skip line did not count as failed"
grep -Eq "no_route .*\*\*\*Skipped" <<<"$output" || fail "a test with no route did not skip"
