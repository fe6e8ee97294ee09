#!/usr/bin/env bash
# Makes the kept Wine machine where Wine runs (the runner or the guest):
# FOLDER/prefix, which wineboot makes and whose
# server then ends, so that all of it is on disk, and FOLDER/home beside it.
# The prefix's links to the user's folders name the home relatively, so a
# copy of FOLDER anywhere is whole. With COPY, the finished FOLDER is copied
# there (from the guest's memory to the build's Wine state). Writes
# FOLDER/version.
# Usage: prefix.sh LOG SCALE FOLDER [COPY]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
log=$1
scale=$2
folder=$3
rm -rf "$folder"
mkdir -p "$folder/prefix" "$folder/home"
wine_environment "$folder"

# Wine's own programs: bounded in time (Wine is slower by far in the guest),
# silent but for the log.
quietly() {
    timeout --kill-after=10 $(($1 * scale)) "${@:2}" </dev/null >>"$log" 2>&1
}

wine --version >"$folder/version"
quietly 20 wineserver --persistent=300 || { echo "Wine's server did not start" >&2; exit 1; }
quietly 240 wineboot --init || { echo "wineboot --init did not make the prefix within $((240 * scale)) s" >&2; exit 1; }
quietly 60 wine cmd /c exit 0 || { echo "Wine runs but cannot start a program in its new prefix" >&2; exit 1; }
# The server writes the registry out as it ends.
quietly 30 wineserver --kill && quietly 30 wineserver --wait ||
    { echo "Wine's server did not end within $((60 * scale)) s" >&2; exit 1; }
find "$WINEPREFIX/drive_c/users" -type l -lname "$HOME" -exec ln -sfnr "$HOME" {} \;
[ $# -lt 4 ] || { rm -rf "$4" && cp -a "$folder" "$4"; }
