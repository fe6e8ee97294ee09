#!/usr/bin/env bash
# Runs a command in the guest of the test run, in this folder and with this
# environment, and exits with its exit status; its output comes out here.
# The guest ends the command after SECONDS.
# Usage: job.sh STATE SECONDS COMMAND [ARGUMENT...]
set -uo pipefail
state=$(realpath "$1")
seconds=$2
shift 2
guest=$state/guest
running() { kill -0 "$(cat "$guest/qemu.pid" 2>/dev/null)" 2>/dev/null; }
if ! [ -p "$guest/control.in" ] || ! running; then
    echo "guest: not running (wine_start starts it)"
    exit 1
fi

# A job file of a name never used before: the guest keeps what it has seen.
id=$(date +%s%N)
job=$guest/job-$id
{
    printf 'cd %q\n' "$PWD"
    export -p
    printf '%q ' "$@"
    echo
} >"$job"
offset=$(stat -c %s "$guest/output.log")
echo "run $id $seconds $job" >"$guest/control.in"

status=
deadline=$((SECONDS + seconds + 60))
while [ -z "$status" ] && [ "$SECONDS" -lt "$deadline" ] && running; do
    read -r -t 5 word answered code <"$guest/control.out" || continue
    [ "$word $answered" = "done $id" ] && status=$code
done
tail -c +$((offset + 1)) "$guest/output.log"
rm -f "$job"
if [ -z "$status" ]; then
    if running; then
        echo "guest: no answer within $((seconds + 60)) s to: $*"
    else
        echo "guest: ended before it answered: $*"
    fi
    exit 1
fi
exit "$status"
