#!/usr/bin/env bash
# Runs a command in the guest of the test run, in this folder and with this
# environment, and exits with its exit status; its output comes out here.
# The guest ends the command after SECONDS; a guest that has not answered
# 30 s later has stopped answering and is marked broken, so the jobs after
# it fail at once.
# Usage: job.sh STATE SECONDS COMMAND [ARGUMENT...]
set -uo pipefail
. "$(dirname "$0")/../lib.sh"
state=$(realpath "$1")
seconds=$2
shift 2
guest=$state/guest
if [ -f "$guest/broken" ]; then
    echo "guest: not run, the guest broke earlier in this run: $(cat "$guest/broken")"
    exit 1
fi
qemu=$(recorded_guest "$state")
if [ -z "$qemu" ] || ! [ -f "$guest/ready" ]; then
    echo "guest: not running (wine_start starts it)"
    exit 1
fi

# A job file of a name never used before: the guest keeps what it has seen.
# Every process of the job carries its id, by which the guest ends them.
id=$(date +%s%N)$$
export QUARVINE_JOB=$id
job=$guest/job-$id
{
    printf 'cd %q\n' "$PWD"
    export -p
    printf '%q ' "$@"
    echo
} >"$job"
# Opened read-write, the fifo never waits for the other side; a line this
# short reaches the guest whole, whatever other jobs write beside it.
exec 3<>"$guest/control.in"
echo "run $id $seconds $job" >&3

deadline=$((SECONDS + seconds + 30))
while ! [ -f "$job.status" ] && [ "$SECONDS" -lt "$deadline" ] && still_runs "$qemu"; do
    sleep 0.5
done
status=$(cat "$job.status" 2>/dev/null)
cat "$job.out" 2>/dev/null
rm -f "$job" "$job.out" "$job.status"
[ -z "$status" ] || exit "$status"
if still_runs "$qemu"; then
    why="no answer within $((seconds + 30)) s to: $*"
else
    why="it ended before it answered: $*"
fi
echo "$why" >"$guest/broken"
echo "guest: $why"
exit 1
