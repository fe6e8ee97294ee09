#!/usr/bin/env bash
# The Wine machine that every test program of a run copies, made once by
# wineboot and kept beside the guest's kernel: in a cache folder named for
# all that shapes it (Wine's version and packages, the user, the scripts
# that make and copy it), made in the build's Wine state, on the route the
# run takes, and moved into place whole (the cache helpers of lib.sh). It is
# checked before each use (every file's sum and every link); a damaged or
# foreign one is made again.
# Prints the cache folder. Ends within 1,300 s.
# Usage: cache.sh STATE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
wine_side=$(cd "$here/../wine-side" && pwd)
state=$1
route=$(cat "$state/route")

# Of lib.sh, the two functions that shape it, not their comments.
key=$({
    cat "$here/cache.sh" "$wine_side/prefix.sh"
    declare -f wine_environment machine_tar
    wine --version </dev/null
    dpkg-query -W -f '${Package} ${Version}\n' 'wine*' 'libwine*' 2>/dev/null || true
    id -un
} | sha256sum | cut -c 1-16)
reuse_cache wine "$key" && exit 0

new=$state/new
work=$(cache_work wine "$key")
trap 'rm -rf "$work" "$new"' EXIT
if [ "$route" = system ]; then
    "$wine_side/prefix.sh" "$state/wine.log" 1 "$new" >&2
else
    # Made in the guest's memory, as a prefix on the share is slow to make.
    "$here/job.sh" "$state" 1200 "$wine_side/prefix.sh" "$state/wine.log" 3 /tmp/quarvine-wine/new "$new" >&2
fi
cp -a "$new/." "$work/"
machine_tar "$work" "$caches/wine-$key" "$state/skeleton"
cache=$(put_cache "$work" wine "$key")
echo "Made the Wine machine that runs copy: $cache ($(du -sh "$cache" | cut -f 1))" >&2
echo "$cache"
