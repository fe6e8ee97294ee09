#!/usr/bin/env bash
# A QUARVINE_WINE that names no route fails wine_start, naming the value.
# Usage: unknown.sh STATE
set -uo pipefail
output=$(QUARVINE_WINE=gust "$(dirname "$0")/../host/start.sh" "$1" 2>&1)
status=$?
echo "$output"
[ "$status" -ne 0 ] || { echo "FAILED: wine_start passed with QUARVINE_WINE=gust"; exit 1; }
grep -q "QUARVINE_WINE=gust is none of" <<<"$output" || { echo "FAILED: the reason does not name the value"; exit 1; }
