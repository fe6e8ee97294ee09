#!/usr/bin/env bash
# Starts the emulated guest of a test run in the background, on this
# machine's root shared read-only over 9p, and waits until it takes jobs
# (job.sh). Its console and qemu's own output go to files in STATE/guest,
# never to the caller's output, which the guest outlives.
# Usage: boot.sh STATE CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qemu.sh"
state=$(realpath "$1")
cache=$2
guest=$state/guest
left=$(guests_of "$state")
[ -z "$left" ] || { echo "guest: one of this build still runs (qemu pid $left)" >&2; exit 1; }
mkdir -p "$guest"
rm -f "$guest/control.in" "$guest/control.out" "$guest/ready"
mkfifo "$guest/control.in" "$guest/control.out"

# Under software emulation, -cpu max kills every 32-bit Wine process at its
# first set_thread_area; the plain qemu64 model runs them, under KVM too.
# KVM is tried where /dev/kvm is offered (QUARVINE_KVM=on tries it anyway,
# off never does), but an offered /dev/kvm may open and then never run the
# guest: one that shows no sign of booting within 20 s, when under KVM the
# kernel prints within a second, is ended and booted again in software.
# Left once, KVM is left until the machine boots again: the boot's id and
# the reason are kept in the cache.
kvm=${QUARVINE_KVM:-auto}
left_file=${XDG_CACHE_HOME:-$HOME/.cache}/quarvine/kvm-left
boot=$(cat /proc/sys/kernel/random/boot_id)
left=
case $kvm in
auto)
    kvm=off
    if [ -e /dev/kvm ]; then
        kvm=on
        read -r left_boot left_why 2>/dev/null <"$left_file" || true
        [ "${left_boot:-}" != "$boot" ] || { kvm=off; left="$left_why, earlier in this boot"; }
    fi ;;
on | off) left_file= ;;
*) echo "guest: QUARVINE_KVM=$kvm is none of auto, on and off" >&2; exit 1 ;;
esac
kvm_bound=20

# Kernel: all its messages on the first serial port, the first sign that
# the guest boots, power-off rather than a hang should the session end
# early, the TSC as its clock (in software it would fall back to the HPET,
# each read of which is emulated I/O that holds up every processor) and no
# mitigations, which cost much and guard nothing here, and the session's
# parameters, which the guest's init receives as
# environment variables. Shares: this machine's root, read-only, with files
# of its several file systems kept apart (multidevs=remap), and the build's
# Wine state, the one folder the guest writes; both work as an ordinary user
# (security_model=none). Serial ports: ttyS0 the console, ttyS1 the jobs and
# their answers (a pair of fifos); a job's output is a file of its own in
# the state. Sets pid.
launch() {
    : >"$guest/console.log"
    setsid qemu-system-x86_64 -M q35 -accel "$1" -cpu qemu64 -smp "$(nproc)" -m 6G \
        -display none -monitor none -no-reboot -nic none \
        -kernel "$cache/vmlinuz" -initrd "$cache/initrd.img" \
        -append "console=ttyS0 panic=-1 tsc=reliable clocksource=tsc mitigations=off quarvine_session=$here/session.sh quarvine_state=$state" \
        -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
        -device virtio-9p-pci,fsdev=root,mount_tag=host0 \
        -fsdev local,id=state,path="$state",security_model=none \
        -device virtio-9p-pci,fsdev=state,mount_tag=state \
        -serial "file:$guest/console.log" -serial "pipe:$guest/control" \
        </dev/null >>"$guest/qemu.log" 2>&1 &
    pid=$!
    echo "$pid" >"$guest/qemu.pid"
}

# Whether the qemu started here still runs. It is this script's child, so
# its pid names it, exec'd yet or not, until this script reaps it: a
# process's command line, read right after the start, may still be the
# shell's.
running() {
    local status
    status=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 1)
    [ -n "$status" ] && [ "$status" != Z ]
}

: >"$guest/qemu.log"
emulation="software emulation${left:+; KVM was left: $left}"
if [ "$kvm" = on ]; then
    launch kvm
    deadline=$((SECONDS + kvm_bound))
    while [ "$SECONDS" -lt "$deadline" ] && running && [ ! -s "$guest/console.log" ]; do
        sleep 0.2
    done
    if [ -s "$guest/console.log" ]; then
        emulation=kvm
    else
        if running; then
            why="the guest showed no sign of booting within $kvm_bound s"
            kill -KILL "$pid"
        else
            why="qemu ended: $(grep -v '^qemu-system-x86_64: warning' "$guest/qemu.log" | tail -n 1 || true)"
        fi
        wait "$pid" 2>/dev/null || true
        emulation="software emulation; KVM was left: $why"
        echo "guest: $emulation" >>"$guest/qemu.log"
        [ -z "$left_file" ] || { mkdir -p "${left_file%/*}" && echo "$boot $why" >"$left_file"; }
    fi
fi
[ "$emulation" = kvm ] || launch tcg,thread=multi

# Opened read-write, the fifo never waits for qemu to open it. The boot ends
# within 180 s, or as soon as qemu does.
exec 4<>"$guest/control.out"
line=
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ] && running; do
    IFS= read -r -t 1 part <&4 || { line+=$part; continue; }
    line+=$part
    if [ "$line" = ready ]; then
        echo "$emulation" >"$guest/emulation"
        touch "$guest/ready"
        exit 0
    fi
    line=
done
if running; then
    echo "guest: not ready within 180 s ($emulation); qemu's own output:" >&2
else
    echo "guest: qemu ended before the guest was ready ($emulation); its own output:" >&2
fi
tail -n 20 "$guest/qemu.log" >&2
exit 1
