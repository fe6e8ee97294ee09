# The Wine processes of a prefix, for the scripts that source this file.
# They are found by the prefix in their environment, which Wine hands to
# every process it starts, its server included.

# The pids of the processes of PREFIX but the caller, a subshell of it and
# their ancestors, which may have been started with the prefix set. One
# grep reads every environment: a process each costs seconds in the guest.
prefix_processes() {
    local ours=" " pid=$BASHPID environ
    while [ "${pid:-0}" -gt 1 ]; do
        ours+="$pid "
        pid=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    done
    for environ in $(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $ours == *" $pid "* ]] || echo "$pid"
    done
}
