#!/usr/bin/env bash
# Ends the Wine server of the test run, and with it every Wine process left.
state=$1
[ -f "$state/environment" ] || exit 0
set -a
. "$state/environment"
set +a
wineserver --kill || true
