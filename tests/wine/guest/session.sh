#!/bin/bash
# The guest's process 1, on the runner's root, which it sees read-only:
# gives the guest kernel file systems of its own, /tmp in memory and the
# build's Wine state (quarvine_state, the second share) writable, then runs
# the jobs the runner sends on ttyS1, side by side, until the runner says "off"
# or, with no job running, sends nothing for 20 minutes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
# Power goes off through busybox's own system call, never through a file
# that could be the runner's.
power_off() {
    [ -z "${1:-}" ] || echo "guest: $1"
    sync
    /bin/busybox poweroff -f
    # Process 1 must not end before the power does.
    sleep 60
}
mounted() {
    mount "$@" || power_off "cannot mount ${*: -1}"
}
mounted -t proc proc /proc
mounted -t sysfs sys /sys
mounted -t devtmpfs dev /dev
ln -s /proc/self/fd /dev/fd
mkdir -p /dev/pts /dev/shm
mounted -t devpts devpts /dev/pts
mounted -t tmpfs tmpfs /dev/shm
mounted -t tmpfs tmpfs /run
# Wine's server socket, its prefix and the tests' files stay in memory. The
# runner's folders that the run needs (boot.sh names them) and that live
# under /tmp are put back in the new one.
state=$quarvine_state
mapfile -t paths <"$state/guest/runner-paths"
mkdir -p /run/runner-tmp
mounted --bind /tmp /run/runner-tmp
mounted -t tmpfs tmpfs /tmp
for path in "${paths[@]}"; do
    case $path in /tmp/*)
        [ -d "/run/runner-tmp/${path#/tmp/}" ] || continue
        mkdir -p "$path"
        mounted --bind "/run/runner-tmp/${path#/tmp/}" "$path" ;;
    esac
done
mkdir -p "$state" 2>/dev/null
mounted -t 9p -o trans=virtio,version=9p2000.L,msize=524288 state "$state"

exec 3<>/dev/ttyS1
# Raw: no echo of what the runner sends, no line ends rewritten.
stty raw -echo <&3
echo ready >&3

# A job that ran out of time takes what it started in Wine with it: every
# process that carries its id, Wine's server of its Wine machine included.
# Within 12 s, so that the job's answer comes within the 30 s that job.sh
# gives the guest past the job's bound.
end_job() {
    end_found 3 processes_with "QUARVINE_JOB=$1" || echo "guest: processes of the job still running: $left_pids"
}

# The job is a bash script in the state, run as the user who wrote it on the
# runner; its output goes to JOB.out beside it, all of it there before its
# exit status is in JOB.status.
run_job() {
    local id=$1 seconds=$2 job=$3 owner status
    owner=$(stat -c %u:%g "$job")
    QUARVINE_JOB=$id timeout --kill-after=10 "$seconds" \
        setpriv --reuid="${owner%:*}" --regid="${owner#*:}" --clear-groups bash "$job" </dev/null >"$job.out" 2>&1
    status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "guest: ended after $seconds s: $(tail -n 1 "$job")" >>"$job.out"
        end_job "$id" >>"$job.out"
    fi
    echo "$status" >"$job.status.new"
    mv "$job.status.new" "$job.status"
}

# run ID SECONDS JOB: jobs run side by side, as many as the runner sends.
# Each job has its bound; the time without one counts from the last. A read
# that times out keeps the part of a line it got.
idle=$SECONDS
line=
while :; do
    if IFS= read -r -t 10 part <&3; then
        read -r command id seconds job <<<"$line$part"
        line=
        case $command in
        run) run_job "$id" "$seconds" "$job" & ;;
        off) power_off ;;
        esac
    else
        line+=$part
    fi
    [ -z "$(jobs -rp)" ] || idle=$SECONDS
    [ $((SECONDS - idle)) -lt 1200 ] || power_off "no job for 20 minutes: the run that started the guest is gone"
done
