#!/usr/bin/env bash
# A test program's Wine machine links its Windows folder to the cache, yet
# the cache is shared by every Wine machine side by side and by every run after:
# a write into the Wine machine must stay in it, one through a link
# must fail, and one that root makes anyway must fail its test, naming the
# file. Shown on a small cache made as cache.sh makes one, with machine.sh
# itself; Wine's server is a stand-in, as the program starts no Windows
# process.
# Usage: cache-links.sh FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib.sh"
folder=$(realpath -m "$1")
cache=$folder/cache
windows=prefix/drive_c/windows
rm -rf "$folder"
mkdir -p "$folder/work/$windows/system32" "$folder/work/home" "$folder/bin" "$folder/machines"
echo library >"$folder/work/$windows/system32/kernel32.dll"
echo '[fonts]' >"$folder/work/$windows/win.ini"
echo registry >"$folder/work/prefix/system.reg"
# As root, the cache is a user's of no rights, who writes as an installer
# author's test would: its owner, as the cache is the tests' user's own.
user=()
if [ "$(id -u)" -eq 0 ]; then
    user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown -R 65534:65534 "$folder/work"
fi
machine_tar "$folder/work" "$cache" "$folder/skeleton"
contents "$folder/work" >"$folder/work/sums"
publish "$folder/work" "$cache" whole || fail "the small cache is not whole as made"
printf '#!/bin/sh\n' >"$folder/bin/wineserver"
printf '#!/bin/sh\necho written >>"$WINEPREFIX/drive_c/windows/$1" || exit 1\n' >"$folder/write.sh"
chmod +x "$folder/bin/wineserver" "$folder/write.sh"
chmod 1777 "$folder/machines"

# Each case: who writes, the file, the status machine.sh must give, what its
# output must hold.
while IFS='|' read -r who file status says; do
    [ -n "$who" ] || continue
    runner=("${user[@]}")
    if [ "$who" = root ]; then
        [ "$(id -u)" -eq 0 ] || { echo "Not shown, as it needs root: a write through a link by root"; continue; }
        runner=()
    fi
    output=$(PATH=$folder/bin:$PATH "${runner[@]}" "$here/wine-side/machine.sh" "$cache" \
        "$folder/machines/m" "$folder/machines/kept" "$folder/write.sh" "$file" 2>&1)
    got=$?
    name="$who writes $file"
    check "$name: machine.sh gave $got, not $status: $output" [ "$got" -eq "$status" ]
    check "$name: the output does not say \"$says\": $output" grep -qF "$says" <<<"$output"
    if [ "$who" = root ]; then
        check "$name: the cache is still taken as whole" ! whole "$cache"
    else
        check "$name: the cache changed: $(diff "$cache/sums" <(contents "$cache"))" whole "$cache"
    fi
done <<CASES
user|win.ini|0|
user|system32/new.dll|0|
user|system32/kernel32.dll|1|
root|system32/kernel32.dll|1|wrote into the cached Wine machine through a link: $cache/$windows/system32/kernel32.dll
CASES
rm -rf "$folder"
[ "$checks_failed" -eq 1 ] || echo "Writes into a test's Wine machine stay in it, and one through a link to the cache fails"
exit "$checks_failed"
