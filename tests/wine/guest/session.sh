#!/bin/bash
# The guest's process 1, on this machine's root: gives the guest kernel file
# systems of its own and /tmp in memory, then runs the jobs the host sends
# on the second serial port, one at a time, with their output on the third,
# until the host says "off".
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
# Wine's server socket, its prefix and the tests' files stay off the share.
# A project that lives under /tmp is put back in the new one.
project=$(cd "$(dirname "$0")/../../.." && pwd)
mkdir -p /run/host-tmp
mount --bind /tmp /run/host-tmp
mount -t tmpfs tmpfs /tmp
case $project in /tmp/*)
    mkdir -p "$project"
    mount --bind "/run/host-tmp/${project#/tmp/}" "$project" ;;
esac

exec 3<>/dev/ttyS1 4>/dev/ttyS2
# Raw: no echo of what the host sends, no line ends rewritten.
stty raw -echo <&3
stty raw -echo <&4
echo ready >&3
# run ID SECONDS JOB: the job is a bash script on the shared root. Its output
# goes through a pipe, so that no program takes it for a terminal.
while read -r command id seconds job <&3; do
    case $command in
    run)
        timeout --kill-after=10 "$seconds" bash "$job" </dev/null 2>&1 | cat >&4
        status=${PIPESTATUS[0]}
        [ "$status" -ne 124 ] || echo "guest: ended after $seconds s: $(tail -n 1 "$job")" >&4
        # What the job wrote to the share reaches the host before the answer.
        sync
        echo "done $id $status" >&3 ;;
    off)
        break ;;
    esac
done
sync
echo o >/proc/sysrq-trigger
# Process 1 must not end before the power does.
sleep 60
