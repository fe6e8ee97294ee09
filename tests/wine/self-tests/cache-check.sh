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
made; check "taken as damaged: as made" whole "$folder"
made; echo more >>"$folder/prefix/drive_c/kernel32.dll"; check "taken as whole: a file changed" ! whole "$folder"
made; : >"$folder/prefix/drive_c/new.dll"; check "taken as whole: a file added" ! whole "$folder"
made; rm "$folder/prefix/system.reg"; check "taken as whole: a file gone" ! whole "$folder"
made; ln -sfn /tmp "$folder/prefix/c:"; check "taken as whole: a link that points elsewhere" ! whole "$folder"
made; rm "$folder/sums"; check "taken as whole: no sums" ! whole "$folder"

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
makers=()
for maker in 1 2 3 4 5 6; do
    (
        made_in=$(realpath -m "$folder-$maker")
        folder=$made_in made
        publish "$made_in" "$cache" whole
    ) &
    makers+=("$!")
done
for maker in "${!makers[@]}"; do
    check "maker $((maker + 1)) did not end with a whole cache" wait "${makers[$maker]}"
done
check "the cache is not whole after six makers" whole "$cache"
check "the damaged cache was not kept aside for its reader" \
    [ "$(cat "${cache%/*}/.${cache##*/}".aside.*/prefix/drive_c/kernel32.dll)" = "$(printf 'library\nmore')" ]
left=$(find "${cache%/*}" -maxdepth 1 -name "${folder##*/}-*")
check "half-made caches left: $left" [ -z "$left" ]
exec 3<&-
rm -rf "$folder" "$cache" "${cache%/*}/.${cache##*/}".* "${cache%/*}/.publish"
[ "$checks_failed" -eq 1 ] || echo "A cached Wine machine is whole as made, and damaged once a file or link changes; makers at once share one"
exit "$checks_failed"
