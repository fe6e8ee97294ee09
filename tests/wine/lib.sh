# What the Windows tier's scripts share, on the runner and in the guest.
# Each of them sources it but two: guest/init, which runs before the
# runner's root, and with it this file, is mounted, and
# self-tests/skip-line-then-fail.sh, which stands for a test program of the
# product. The files of a run's state and of the caches, with who writes
# and who reads each, are listed once, in README.md beside this file.
#
# Once a run has taken its state, all it starts on the runner carries the
# run's mark QUARVINE_WINE_RUN=STATE in its environment (start.sh, run.sh),
# and so does whatever outlives a stopped run: a command that timeout put in
# a process group of its own, which a Ctrl-C at the terminal does not reach,
# and all it started. The run's watcher (runner/watch.sh) ends them by it
# once the run's CTest has ended without wine_stop, or else the next run's
# stop.sh. A run that has not taken the state, one waiting to be refused,
# has no mark.

# The user's caches: the guest's kernel, the Wine machine, kvm-left.
caches=${XDG_CACHE_HOME:-$HOME/.cache}/quarvine

# A process as its pid and start time, which a reused pid does not share;
# nothing once it has ended, a zombie included.
identity() {
    local stat fields
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
    # The fields after the command's name: the state, ..., the start time.
    read -r -a fields <<<"${stat##*) }"
    [ "${fields[0]}" = Z ] || echo "$1 ${fields[19]}"
}

# The identities of the pids given that still run, one a line.
identities() {
    local pid
    for pid; do
        identity "$pid"
    done
}

# Whether the process that an identity names still runs.
still_runs() {
    [ -n "$1" ] && [ "$(identity "${1%% *}")" = "$1" ]
}

# Ends the processes of the identities given: TERM, then KILL, each given
# SECONDS. Prints the pids still running and fails when some are.
end_processes() {
    local seconds=$1 signal id left
    shift
    for signal in TERM KILL; do
        for id; do
            ! still_runs "$id" || kill -"$signal" "${id%% *}" 2>/dev/null
        done
        for _ in $(seq $((seconds * 5))); do
            left=
            for id; do
                ! still_runs "$id" || left+="${id%% *} "
            done
            [ -n "$left" ] || return 0
            sleep 0.2
        done
    done
    echo "${left% }"
    return 1
}

# Ends the processes whose pids FINDER [ARGUMENT...] prints, and then those
# it finds started meanwhile, as end_processes does with SECONDS. Sets
# ended_pids to the pids it ended and left_pids to those still running, and
# fails when some are. Takes at most four times SECONDS.
end_found() {
    local seconds=$1 round ids
    shift
    ended_pids= left_pids=
    for round in 1 2 3; do
        mapfile -t ids < <(identities $("$@"))
        [ "${#ids[@]}" -gt 0 ] || { ended_pids=${ended_pids% }; return 0; }
        [ "$round" -lt 3 ] || break
        ended_pids+="${ids[*]%% *} "
        left_pids=$(end_processes "$seconds" "${ids[@]}") || return 1
    done
    left_pids="${ids[*]%% *}"
    return 1
}

# The pids of the processes whose environment holds VARIABLE=VALUE and, if
# given, whose command line holds TEXT (in any case), but the caller, its
# subshells and their ancestors, which may carry it too. One grep reads
# every environment, and bash itself the ancestors: a process each costs
# seconds in the guest.
processes_with() {
    local ours=" " pid=$BASHPID environ stat fields
    while [ "${pid:-0}" -gt 1 ]; do
        ours+="$pid "
        read -r stat 2>/dev/null <"/proc/$pid/stat" || break
        read -r -a fields <<<"${stat##*) }"
        pid=${fields[1]}
    done
    for environ in $(grep -lzxF "$1" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $ours != *" $pid "* ]] || continue
        [ -z "${2:-}" ] || grep -qaiF "$2" "/proc/$pid/cmdline" 2>/dev/null || continue
        echo "$pid"
    done
}

# The Wine processes of PREFIX (and with TEXT, those naming it): Wine hands
# the prefix to every process it starts, its server included.
prefix_processes() {
    processes_with "WINEPREFIX=$1" "${2:-}"
}

# Puts FOLDER, made beside it as WORK, in place whole: one that CHECK takes
# as whole stays, whoever put it there; one that it does not is moved aside,
# never removed, as a run may still read it, and goes with the half-made
# ones an hour later (tidy_caches). Fails when FOLDER is not whole after.
# Runs that publish at once take turns: one that checked a folder while
# another replaced it would take a whole one for damaged, or find none.
publish() {
    local work=$1 folder=$2 check=$3 aside
    (
        flock -w 60 9 || { echo "${folder%/*}/.publish is still held after 60 s" >&2; exit 1; }
        if [ -e "$folder" ] && ! "$check" "$folder"; then
            aside=$(mktemp -u "${folder%/*}/.${folder##*/}.aside.XXXXXX")
            mv -T "$folder" "$aside" && touch "$aside"
        fi
        mv -T "$work" "$folder" 2>/dev/null || rm -rf "$work"
        "$check" "$folder"
    ) 9>>"${folder%/*}/.publish"
}

# A cache, CACHES/NAME-KEY, is made once and kept: reuse_cache prints it
# when it is whole, touched as in use, and fails otherwise; cache_work
# prints a new folder beside it to make it in; put_cache WORK NAME KEY puts
# what WORK holds in place whole (publish) and prints it. Making a new one
# removes those that no run has used for a week.
reuse_cache() {
    local cache=$caches/$1-$2
    whole "$cache" || return 1
    touch "$cache"
    echo "$cache"
}

cache_work() {
    mkdir -p "$caches"
    tidy_caches "$1"
    mktemp -d "$caches/.$1-$2.XXXXXX"
}

put_cache() {
    local work=$1 cache=$caches/$2-$3
    contents "$work" >"$work/sums"
    publish "$work" "$cache" whole || { echo "the cache $cache is not whole" >&2; return 1; }
    echo "$cache"
}

# Removes the caches named NAME-KEY that no run has used for a week (a run
# touches the one it uses), and what a run stopped an hour ago or more left
# half-made or moved aside.
tidy_caches() {
    find "$caches" -maxdepth 1 -name ".$1-*" -mmin +60 -exec rm -rf {} +
    find "$caches" -maxdepth 1 -name "$1-*" -mtime +7 -exec rm -rf {} +
}

# What FOLDER holds now: every link and every file's sum, but its sums file.
contents() {
    (cd "$1" && find . -type l -printf 'link %p %l\n' | sort &&
        find . -type f ! -name sums -print0 | xargs -0 -r -n 100 -P "$(nproc)" sha256sum | sort -k 2)
}

# Whether FOLDER holds just what its sums file says it was made with.
whole() {
    [ -f "$1/sums" ] && cmp -s "$1/sums" <(contents "$1")
}

# Exports what every Wine process of a Wine machine in FOLDER needs, so
# that all the caller starts has it. The prefix is quiet, 32-bit, asks for
# no Mono or Gecko and writes no menu entries. Wine's home is a folder
# beside it: Wine links the user's Desktop and Documents to the home folder
# and writes its menus and caches there, and a test writes nothing into the
# user's.
wine_environment() {
    export WINEPREFIX=$1/prefix HOME=$1/home WINEARCH=win32 WINEDEBUG=-all \
        WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
}

# Writes WORK/machine.tar, a Wine machine made in WORK as each test program
# gets it (wine-side/machine.sh) once WORK is published as CACHE: the
# Windows folder, which Wine only reads and a test only adds to, as links
# to the cache's files but for its .ini files; all else copied. The files
# linked to are made read-only, which stops a write through a link but for
# root (machine.sh tells of one that root made). SKELETON is a scratch
# folder.
machine_tar() {
    local work=$1 cache=$2 skeleton=$3 windows=prefix/drive_c/windows
    rm -rf "$skeleton"
    mkdir "$skeleton"
    find "$work/$windows" -type f ! -name '*.ini' -exec chmod a-w {} +
    (cd "$work" && tar -cf - --exclude="./$windows" ./prefix ./home) | tar -C "$skeleton" -xf -
    cp -as "$work/$windows" "$skeleton/$windows"
    cp -a --remove-destination "$work/$windows"/*.ini "$skeleton/$windows/"
    tar -C "$skeleton" --transform "s|^$work/|$cache/|" -cf "$work/machine.tar" .
    rm -rf "$skeleton"
}

# The console argument of a guest of STATE, as a pattern that grep's own
# command line, which holds it escaped, does not match. A guest is known by
# it on its command line.
console_pattern() {
    printf 'file:%s/guest/console.log' "$(realpath -m "$1")" | sed 's/[][\.*^$]/\\&/g'
}

# The identity of STATE's guest that boot.sh recorded, while it runs.
recorded_guest() {
    local id
    read -r id 2>/dev/null <"$1/guest/qemu.pid" || return 0
    ! still_runs "$id" || echo "$id"
}

# The identities of every guest of STATE that runs, recorded or not.
guests_of() {
    local cmdline
    for cmdline in $(grep -lzx "$(console_pattern "$1")" /proc/[0-9]*/cmdline 2>/dev/null); do
        cmdline=${cmdline#/proc/}
        identity "${cmdline%/cmdline}"
    done
}

# Shows the end of the logs of STATE: Wine's, the guest's console (the
# kernel's messages, a panic among them) and qemu's own.
show_logs() {
    local log
    for log in "$1/wine.log" "$1/guest/console.log" "$1/guest/qemu.log"; do
        [ -s "$log" ] || continue
        echo "$log ends:"
        tail -n 20 "$log"
    done
}

# How a self-test fails: fail says why and ends it at once; check runs
# [!] COMMAND [ARGUMENT...] and, when it fails (with !, when it succeeds),
# says WHY and goes on, and the self-test ends with exit "$checks_failed".
checks_failed=0
fail() {
    echo "FAILED: $*"
    exit 1
}

check() {
    local why=$1
    shift
    if [ "$1" = ! ]; then
        shift
        ! "$@"
    else
        "$@"
    fi && return 0
    echo "FAILED: $why"
    checks_failed=1
    return 1
}
