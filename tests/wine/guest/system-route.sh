#!/usr/bin/env bash
# In the guest, in a mount namespace of its own (runner/system-in-guest.sh):
# puts a copy of BUILD, in the guest's memory, over BUILD, gives the user's
# caches a folder beside it, and runs COMMAND on the system route.
# Usage: system-route.sh BUILD COMMAND [ARGUMENT...]
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
build=$1
shift
copy=$(mktemp -d /tmp/system-route.XXXXXX)
mkdir "$copy/build" "$copy/cache"
tar -C "$build" --exclude=./wine --exclude=./wine-system-in-guest -cf - . | tar -C "$copy/build" -xf -
mount --bind "$copy/build" "$build"
export XDG_CACHE_HOME=$copy/cache QUARVINE_WINE=system
"$@"
