#!/usr/bin/env bash
# Compiles the package's example into a real installer with makensis, then
# runs it and the uninstaller it wrote silently under Wine, each through the
# debugger that prints what the plug-in writes, on a temporary Wine machine.
# Then shows what happened. Exits 3 when Wine cannot run 32-bit programs.
# Usage: scripts/run-example-wine.sh [WINDOWS-BUILD-DIR [DIST-DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/windows}")
dist=$(realpath "${2:-dist}")
wine --version >/dev/null 2>&1 || exit 3

machine=$(mktemp -d /tmp/quarvine-wine-example-XXXXXX)
# The Wine environment of the tests' Wine machines: a home of the machine's
# own, not the user's, for the Desktop and Documents that Wine links.
. tests/wine/lib.sh
wine_environment "$machine"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$machine"' EXIT
mkdir "$HOME"
windows() { echo "Z:${1//\//\\}"; }

mkdir -p "$machine/Downloads"
echo "Making a Wine machine in $machine (the first start takes a while)."
wineboot --init
# One file, as a download arrives: the installer carries the upload library.
(cd "$machine/Downloads" && makensis -WX -V2 -NOCD "-X!addplugindir /x86-unicode $dist/Plugins/x86-unicode" \
    "-X!addincludedir $dist/Include" "$dist/Examples/Quarvine/Example.nsi")
export QUARVINE_REPORTS
QUARVINE_REPORTS=$(windows "$machine/reports.txt")
# /D= takes the rest of the command line unquoted, so the folder has no blank.
app=$(windows "$machine/Apps/Vestrel")

run() {
    local title=$1
    shift
    echo
    echo "== $title"
    echo "   Debugger lines:"
    wine "$build/tools/debug-lines/debug-lines.exe" "$@" 2>"$machine/debug.txt"
    sed 's/^/     /' "$machine/debug.txt"
}

run "VestrelSetup.exe /S, from Downloads" "$(windows "$machine/Downloads/VestrelSetup.exe")" /S "/D=$app"
run "Uninstall.exe /S, which runs from a temporary copy of itself" \
    "$(windows "$machine/Apps/Vestrel/Uninstall.exe")" /S

echo
echo "== Reports the upload library received"
echo "   kind | fixed | current version | date | user | new version | value | text | extra"
sed 's/\t/ | /g; s/^/     /' "$machine/reports.txt"
echo
echo "== What the uninstaller left in the application's folder, and for the next restart"
ls -A "$machine/Apps/Vestrel" 2>/dev/null | sed 's/^/     /' || echo "     (the folder is gone)"
wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null |
    sed -n 's/.*REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' | sed '/^$/d; s/^/     /' || true
echo
echo "== AppData\\Roaming\\Vestrel\\userdata\\userdata.ini afterwards"
find "$WINEPREFIX/drive_c/users" -path '*Roaming/Vestrel/userdata/userdata.ini' -exec cat {} + | tr -d '\r' |
    sed 's/^/     /'
