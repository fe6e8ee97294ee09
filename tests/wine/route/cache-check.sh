#!/usr/bin/env bash
# A cached Wine machine is used only while it holds just what it was made
# with: a file changed, added or gone, or a link that points elsewhere, and
# cache.sh makes it again. Shown on a small folder of files and links.
# Usage: cache-check.sh FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/lib.sh"
folder=$1
made() {
    rm -rf "$folder"
    mkdir -p "$folder/prefix/drive_c" "$folder/home"
    echo registry >"$folder/prefix/system.reg"
    echo library >"$folder/prefix/drive_c/kernel32.dll"
    ln -s ../drive_c "$folder/prefix/c:"
    contents "$folder" >"$folder/sums"
}
failed=
check() {
    if whole "$folder"; then
        [ "$1" = whole ] || { echo "FAILED: taken as whole: $2"; failed=yes; }
    else
        [ "$1" = damaged ] || { echo "FAILED: taken as damaged: $2"; failed=yes; }
    fi
}
made; check whole "as made"
made; echo more >>"$folder/prefix/drive_c/kernel32.dll"; check damaged "a file changed"
made; : >"$folder/prefix/drive_c/new.dll"; check damaged "a file added"
made; rm "$folder/prefix/system.reg"; check damaged "a file gone"
made; ln -sfn /tmp "$folder/prefix/c:"; check damaged "a link that points elsewhere"
made; rm "$folder/sums"; check damaged "no sums"

# Runs that make the same cache at once each publish theirs: every one ends
# with a whole cache, and a damaged one that a run may still read is moved
# aside, not removed.
made
echo more >>"$folder/prefix/drive_c/kernel32.dll"
reader=$(find "$folder" -name kernel32.dll -exec readlink -f {} \;)
exec 3<"$reader"
cache=$(realpath -m "$folder.published")
rm -rf "$cache" "${cache%/*}/.${cache##*/}".*
mv "$folder" "$cache"
for maker in 1 2 3 4 5 6; do
    (
        made_in=$(realpath -m "$folder-$maker")
        folder=$made_in made
        publish "$made_in" "$cache" whole || echo "FAILED: maker $maker did not end with a whole cache"
    ) &
done
wait
whole "$cache" || { echo "FAILED: the cache is not whole after six makers"; failed=yes; }
[ "$(cat "${cache%/*}/.${cache##*/}".aside.*/prefix/drive_c/kernel32.dll)" = "$(printf 'library\nmore')" ] ||
    { echo "FAILED: the damaged cache was not kept aside for its reader"; failed=yes; }
left=$(find "${cache%/*}" -maxdepth 1 -name "${folder##*/}-*")
[ -z "$left" ] || { echo "FAILED: half-made caches left: $left"; failed=yes; }
exec 3<&-
rm -rf "$folder" "$cache" "${cache%/*}/.${cache##*/}".* "${cache%/*}/.publish"
[ -z "$failed" ] || exit 1
echo "A cached machine is whole as made, and damaged once a file or link changes; makers at once share one"
