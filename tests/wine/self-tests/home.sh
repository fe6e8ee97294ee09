#!/usr/bin/env bash
# A Windows program of the run that writes to the user's Desktop writes into
# the Wine machine's own home, beside the prefix, never into the user's home
# folder, where Wine would link the Desktop and put menus and MIME types.
# Runs where Wine runs, on a Wine machine of its own, whose environment
# machine.sh exported.
# Usage: home.sh
set -uo pipefail
. "$(dirname "$0")/../lib.sh"
user_home=$(getent passwd "$(id -u)" | cut -d : -f 6)
wine_home=$(dirname "$WINEPREFIX")/home
file=quarvine-home-check-$$.txt
wine cmd /c "echo written> %USERPROFILE%\\Desktop\\$file" </dev/null >/dev/null 2>&1
found=$(find "$wine_home" "$user_home" -maxdepth 3 -name "$file" 2>/dev/null)
rm -f $found
echo "The Desktop is $(readlink -f "$WINEPREFIX/drive_c/users/$(id -un)/Desktop"); the file was found at: ${found:-nowhere}"
[ "$found" = "$wine_home/$file" ] || fail "the file is not in the Wine machine's home, $wine_home, alone"
