#!/usr/bin/env bash
# check.sh on a copy of the checkout: the same answer with and without the
# folders a build makes (dist/ holding a README and a build/), and a failure
# naming the path for a path that does not exist in each kind of place it
# checks.
# Usage: self-test.sh SOURCE WINDOWS-BUILD WORK
set -uo pipefail
source=$1 windows_build=$2 work=$3
check=$(dirname "$0")/check.sh
copy=$work/checkout
rm -rf "$work"
mkdir -p "$copy"
tar -C "$source" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf - ||
    { echo "FAILED: could not copy $source"; exit 1; }

failed=0
fail() { echo "FAILED: $*"; failed=1; }
run() { "$check" "$copy" "$windows_build" "$work/package" 2>&1; }

clean=$(run) || fail "the check fails on the checkout as it is: $clean"
mkdir -p "$copy/dist/Docs" "$copy/build/native"
echo 'scripts/build.sh   # builds the package into dist/, then tests/' >"$copy/dist/Docs/notes.txt"
built=$(run) || fail "the check fails once dist/ and build/ exist: $built"
[ "$built" = "$clean" ] || fail "the check answers differently once dist/ and build/ exist: '$clean' before, '$built' after"
rm -rf "$copy/dist" "$copy/build"

# Each kind of place a path is named in, with one that does not exist.
while IFS='|' read -r document line missing; do
    cp "$copy/$document" "$work/saved"
    printf '\n%b\n' "$line" >>"$copy/$document"
    out=$(run) && fail "$document names $missing and the check passes"
    grep -qF "names $missing," <<<"$out" || fail "the check does not name $missing: $out"
    cp "$work/saved" "$copy/$document"
done <<'CASES'
README.md|See `tests/no-such-file.cpp`.|tests/no-such-file.cpp
tests/wine/README.md|See `runner/no-such-step.sh`.|runner/no-such-step.sh
CONTRIBUTING.md|```sh\nscripts/no-such-command.sh --all   # fills dist/,\n```|scripts/no-such-command.sh
README.md|The DLL is `Plugins/x86-unicode/NoSuch.dll`.|Plugins/x86-unicode/NoSuch.dll
README.md|The archive is `dist/NoSuch-<version>.zip`.|dist/NoSuch-<version>.zip
CASES
rm -rf "$work"
[ "$failed" -eq 0 ] && echo "The check answers the same with and without dist/ and build/, and fails on each missing path"
