#!/usr/bin/env bash
# A QUARVINE_WINE that names no route fails wine_start, naming the value.
# Usage: unknown.sh STATE
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib.sh"
output=$(QUARVINE_WINE=gust "$here/runner/start.sh" "$1" 2>&1)
status=$?
echo "$output"
[ "$status" -ne 0 ] || fail "wine_start passed with QUARVINE_WINE=gust"
grep -q "QUARVINE_WINE=gust is none of" <<<"$output" || fail "the reason does not name the value"
