# The Wine processes of a prefix, for the scripts that source this file.
# They are found by the prefix in their environment, which Wine hands to
# every process it starts, its server included.

# The pids of the processes of PREFIX but the caller, a subshell of it and
# their ancestors, which may have been started with the prefix set. One
# grep reads every environment, and bash itself the ancestors: a process
# each costs seconds in the guest.
prefix_processes() {
    local ours=" " pid=$BASHPID environ stat fields
    while [ "${pid:-0}" -gt 1 ]; do
        ours+="$pid "
        read -r stat 2>/dev/null <"/proc/$pid/stat" || break
        # The parent's pid is the second field after the command's name.
        read -r -a fields <<<"${stat##*) }"
        pid=${fields[1]}
    done
    for environ in $(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $ours == *" $pid "* ]] || echo "$pid"
    done
}
