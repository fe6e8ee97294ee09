#!/usr/bin/env bash
# Fails when a path that README.md, CONTRIBUTING.md, tests/wine/README.md,
# tests/faults/README.md or the command reference (docs/Readme.md) names
# does not exist. A path is a backticked word with a slash in it, or a
# word of a sh block, outside its comments, that starts with a folder of the
# checkout or with dist/. The checkout's folders are those a build does not
# make (the ones .gitignore leaves alone), so the answer is the same before
# and after a build. A path is looked for relative to the repo, then to the
# folder of the file that names it; a path inside the package (Plugins/, Docs/, Include/, Examples/, or dist/...) in
# the windows build installed afresh into PACKAGE, as scripts/build.sh
# installs it into dist/, and a <placeholder> in it matches any name.
# Not checked, as they name no file of the tree or the package: absolute
# paths and flags (/dev/kvm, /S), the user's home (~/...), build products
# (build/...), folders of a run (STATE/..., CACHES/..., MACHINE/..., in
# capitals), Windows paths (with a backslash) and variables ($NAME,
# %NAME%).
# Usage: check.sh SOURCE WINDOWS-BUILD PACKAGE
set -uo pipefail
source=$1 windows_build=$2 package=$3
rm -rf "$package"
cmake --install "$windows_build" --prefix "$package" >/dev/null ||
    { echo "FAILED: the windows build in $windows_build did not install into $package"; exit 1; }

# The folders of the checkout, but those that .gitignore names at its top
# (what a build makes), as an alternation.
checkout_folders() {
    (cd "$source" && ls -d -- */) | tr -d / |
        grep -vxF -e "$(sed -n 's|^/\([^/*]*\)/$|\1|p' "$source/.gitignore" 2>/dev/null)" -e '' |
        paste -sd '|'
}

# The backticked words outside sh blocks, and the repo's paths inside them.
named_paths() {
    awk -v folders="$(checkout_folders)|dist" '
        /^```/ { block = !block; next }
        block {
            sub(/(^|[ \t])#.*/, "")
            for (i = 1; i <= NF; i++) {
                word = $i
                gsub(/^[\047"]+|[\047"]+$/, "", word)
                if (word ~ "^(" folders ")/") print word
            }
            next
        }
        {
            line = $0
            while (match(line, /`[^`]+`/)) {
                print substr(line, RSTART + 1, RLENGTH - 2)
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$1" | grep '/' | grep -v '[[:space:]\\%$]' | grep -Ev '^(/|~|build/|[A-Z]+/)' | sort -u
}

# Whether anything matches PATTERN; an unmatched one stays as it is.
exists() {
    local matches=($1)
    [ -e "${matches[0]}" ]
}

failed=0
checked=0
for document in README.md CONTRIBUTING.md tests/wine/README.md tests/faults/README.md docs/Readme.md; do
    [ -f "$source/$document" ] || { echo "FAILED: $document is missing"; failed=1; continue; }
    folder=$(dirname "$source/$document")
    while read -r path; do
        pattern=$(sed 's/<[^>]*>/*/g' <<<"$path")
        case $pattern in
        dist/*) places=("$package/${pattern#dist/}") ;;
        Plugins/* | Docs/* | Include/* | Examples/*) places=("$package/$pattern") ;;
        *) places=("$source/$pattern" "$folder/$pattern") ;;
        esac
        checked=$((checked + 1))
        found=
        for place in "${places[@]}"; do
            ! exists "$place" || found=yes
        done
        [ -n "$found" ] || { echo "FAILED: $document names $path, which does not exist"; failed=1; }
    done < <(named_paths "$source/$document")
done
rm -rf "$package"
[ "$failed" -eq 0 ] || exit 1
echo "Every one of the $checked paths the documents name exists"
