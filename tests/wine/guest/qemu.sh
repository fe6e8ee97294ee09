# Which processes are the guest of a build's Wine state, for the scripts
# that source this file. A guest is known by its console file, which names
# the state on its command line: a pid alone may have been reused since.

# The console argument of a guest of STATE, as a pattern that grep's own
# command line, which holds it escaped, does not match.
console_pattern() {
    printf 'file:%s/guest/console.log' "$(realpath -m "$1")" | sed 's/[][\.*^$]/\\&/g'
}

# Whether process PID is a guest of STATE.
is_guest_of() {
    grep -qzx "$(console_pattern "$2")" "/proc/$1/cmdline" 2>/dev/null
}

# The pid that boot.sh recorded, when it is still that guest.
recorded_guest() {
    local pid
    pid=$(cat "$1/guest/qemu.pid" 2>/dev/null) || return 0
    ! is_guest_of "$pid" "$1" || echo "$pid"
}

# Every guest of STATE that runs, recorded or not.
guests_of() {
    grep -lzx "$(console_pattern "$1")" /proc/[0-9]*/cmdline 2>/dev/null |
        sed 's|^/proc/\([0-9]*\)/cmdline$|\1|' || true
}
