# The check of a cached Wine machine, for the scripts that source this file:
# FOLDER/sums holds every file's sum and every link, as made.

# What FOLDER holds now, in the form of its sums.
contents() {
    (cd "$1" && find . -type l -printf 'link %p %l\n' | sort &&
        find . -type f ! -name sums -print0 | xargs -0 -r -n 100 -P "$(nproc)" sha256sum | sort -k 2)
}

# Whether FOLDER holds just what it was made with.
whole() {
    [ -f "$1/sums" ] && cmp -s "$1/sums" <(contents "$1")
}
