#!/usr/bin/env bash
# Runs the example installer's "Install" section and then its uninstaller's
# "Uninstall" section through the stand-in host, each a fresh process, on a
# temporary machine: a roaming folder, a registry with an earlier version
# installed, and the stand-in upload library. Then shows what happened.
# Usage: scripts/run-example.sh [NATIVE-BUILD-DIR [SCRIPT [INCLUDE-DIR]]]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/native}
script=$(realpath "${2:-dist/Examples/Quarvine/Example.nsi}")
include=$(realpath "${3:-dist/Include}")
module=$(realpath "$build/libQuarvine.so")
machine=$(mktemp -d /tmp/quarvine-example-XXXXXX)
trap 'rm -rf "$machine"' EXIT

mkdir -p "$machine/Downloads" "$machine/Temp/plugins" "$machine/Program Files/Vestrel" "$machine/Roaming/Vestrel/userdata"
# The installer carries the upload library and unpacks it into its plug-ins
# folder; the host unpacks nothing, so the copy is put there for it.
cp "$build/tools/nsis-host/quarvine-host" "$machine/Downloads/VestrelSetup"
cp "$build/tools/upload-standin/MBStatisticsUpload.dll" "$machine/Temp/plugins/"
# Version 2.0.0.9 is installed, with its copy of the upload library.
cp "$build/tools/upload-standin/MBStatisticsUpload.dll" "$machine/Program Files/Vestrel/"
mkdir -p "$machine/HKLM/Software/Marrowby Network/Vestrel"
{ printf '2.0.0.9' | iconv -f UTF-8 -t UTF-16LE; printf '\0\0'; } >"$machine/HKLM/Software/Marrowby Network/Vestrel/Version"
# The picture application's record of user 42, last used on 1 January 2000.
printf '[LumoraUserData]\r\nUserId=42\r\n[42]\r\nDay=1\r\nMonth=0\r\nYear=100\r\nUseTime=35\r\nViewPicNums=12\r\n' \
    >"$machine/Roaming/Vestrel/userdata/userdata.ini"
# The uninstaller runs from a temporary copy of itself, away from the library.
cp "$build/tools/nsis-host/quarvine-host" "$machine/Temp/Uninstall"

# Folders as the module sees them: Linux's root is drive Z:.
windows() { echo "Z:${1//\//\\}"; }
export APPDATA
APPDATA=$(windows "$machine/Roaming")
export QUARVINE_HKLM="$machine/HKLM"
export QUARVINE_REPORTS="$machine/reports.txt"
instdir="$(windows "$machine")\\Program Files\\Vestrel"
pluginsdir=$(windows "$machine/Temp/plugins")

run() {
    local section=$1 program=$2
    echo
    echo "== Section \"$section\" of $(basename "$script"), run as ${program#"$machine"/}"
    echo "   Debugger lines:"
    "$program" --include-dir "$include" "$module" "$script" "$section" --var INSTDIR="$instdir" \
        --var PLUGINSDIR="$pluginsdir" 2>"$machine/debug.txt"
    sed 's/^/     /' "$machine/debug.txt"
}

echo "Running $(realpath --relative-to=. "$script") on a temporary machine ($machine)."
echo "The host runs the Quarvine calls, Push and Pop and the registry lines on HKLM, and passes"
echo "over other lines."
run Install "$machine/Downloads/VestrelSetup"
run Uninstall "$machine/Temp/Uninstall"

echo
echo "== Reports the upload library received"
echo "   kind | fixed | current version | date | user | new version | value | text | extra"
sed 's/\t/ | /g; s/^/     /' "$QUARVINE_REPORTS"
echo
echo "== Roaming/Vestrel/userdata/userdata.ini afterwards"
tr -d '\r' <"$machine/Roaming/Vestrel/userdata/userdata.ini" | sed 's/^/     /'
