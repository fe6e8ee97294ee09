#!/usr/bin/env bash
# The Wine machine that every test program of a run copies, made once by
# wineboot and kept beside the guest's kernel: in a cache folder named for
# all that shapes it (Wine's version and packages, the user, the scripts
# that make and copy it), made in the build's Wine state, on the route the
# run takes, and moved into place whole. It is checked before each use
# (every file's sum and every link); a damaged or foreign one is made again.
# Caches that no run has used for a week go as a new one is made.
# Prints the cache folder. Ends within 1,300 s.
# Usage: cache.sh STATE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
wine_side=$(cd "$here/../wine-side" && pwd)
state=$1
route=$(cat "$state/route")

key=$({
    cat "$here/cache.sh" "$wine_side/prefix.sh" "$wine_side/environment.sh"
    wine --version </dev/null
    dpkg-query -W -f '${Package} ${Version}\n' 'wine*' 'libwine*' 2>/dev/null || true
    id -un
} | sha256sum | cut -c 1-16)
cache=$caches/wine-$key

# A cache in use is touched; one that no run has used for a week goes.
if whole "$cache"; then
    touch "$cache"
    echo "$cache"
    exit 0
fi

new=$state/new
if [ "$route" = system ]; then
    "$wine_side/prefix.sh" "$state/wine.log" 1 "$new" >&2
else
    # Made in the guest's memory, as a prefix on the share is slow to make.
    "$here/job.sh" "$state" 1200 "$wine_side/prefix.sh" "$state/wine.log" 3 /tmp/quarvine-wine/new "$new" >&2
fi
mkdir -p "$caches"
tidy_caches wine
work=$(mktemp -d "$caches/.wine-$key.XXXXXX")
trap 'rm -rf "$work" "$new"' EXIT
cp -a "$new/." "$work/"
machine_tar "$work" "$cache" "$state/skeleton"
contents "$work" >"$work/sums"
publish "$work" "$cache" whole || { echo "the cached Wine machine in $cache is not whole" >&2; exit 1; }
echo "Made the Wine machine that runs copy: $cache ($(du -sh "$cache" | cut -f 1))" >&2
echo "$cache"
