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
rm -rf "$folder"
[ -z "$failed" ] || exit 1
echo "A cached machine is whole as made, and damaged once a file or link changes"
