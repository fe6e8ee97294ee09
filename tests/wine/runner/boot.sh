#!/usr/bin/env bash
# Starts the emulated guest of a test run in the background, on this
# runner's root shared read-only over 9p, and waits until it takes jobs
# (job.sh). Its console and qemu's own output go to files in STATE/guest,
# never to the caller's output, which the guest outlives. Ends within 200 s.
# Usage: boot.sh STATE KERNEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
state=$(realpath "$1")
kernel=$2
guest=$state/guest
left=$(guests_of "$state")
[ -z "$left" ] || { echo "guest: one of this build still runs (qemu pid ${left%% *})" >&2; exit 1; }
mkdir -p "$guest"
rm -f "$guest/control.in" "$guest/control.out" "$guest/ready"
mkfifo "$guest/control.in" "$guest/control.out"
# The folders of the runner's /tmp that the guest must see, as its own
# /tmp is in its memory: the project, the caches and the home.
mkdir -p "$caches"
realpath -m "$here/../../.." "$caches" "$HOME" >"$guest/runner-paths"

# Under software emulation, -cpu max kills every 32-bit Wine process at its
# first set_thread_area; the plain qemu64 model runs them, under KVM too.
# KVM is tried where /dev/kvm is offered (QUARVINE_KVM=on tries it anyway,
# off never does), but an offered /dev/kvm may open and then never run the
# guest: one that shows no sign of booting within 20 s, when under KVM the
# kernel prints within a second, is ended and booted again in software.
# A KVM that hangs is left until the runner boots again: the boot's id and
# the reason are kept in the cache. A qemu that ends at once under KVM costs
# nothing to try again, and may have ended for a reason of its own.
kvm=${QUARVINE_KVM:-auto}
left_file=$caches/kvm-left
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
on) ;;
off) left_file= ;;
*) echo "guest: QUARVINE_KVM=$kvm is none of auto, on and off" >&2; exit 1 ;;
esac
kvm_bound=20

# Kernel: all its messages on the first serial port, the first sign that
# the guest boots, power-off rather than a hang should the session end
# early, the TSC as its clock (in software it would fall back to the HPET,
# each read of which is emulated I/O that holds up every processor) and no
# mitigations, which cost much and guard nothing here, and the session's
# parameters, which the guest's init receives as
# environment variables. Shares: the runner's root, read-only, with files
# of its several file systems kept apart (multidevs=remap), and the build's
# Wine state, the one folder the guest writes; both work as an ordinary user
# (security_model=none). Serial ports: ttyS0 the console, ttyS1 the jobs and
# their answers (a pair of fifos); a job's output is a file of its own in
# the state. Paths go in quoted on the kernel's command line, and with
# their commas doubled in qemu's options. Sets qemu, the guest's identity,
# which it has from the start, exec'd yet or not.
launch() {
    : >"$guest/console.log"
    setsid qemu-system-x86_64 -M q35 -accel "$1" -cpu qemu64 -smp "$(nproc)" -m 6G \
        -display none -monitor none -no-reboot -nic none \
        -kernel "$kernel/vmlinuz" -initrd "$kernel/initrd.img" \
        -append "console=ttyS0 panic=-1 tsc=reliable clocksource=tsc mitigations=off quarvine_session=\"${here%/*}/guest/session.sh\" quarvine_state=\"$state\"" \
        -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
        -device virtio-9p-pci,fsdev=root,mount_tag=runner \
        -fsdev "local,id=state,path=${state//,/,,},security_model=none" \
        -device virtio-9p-pci,fsdev=state,mount_tag=state \
        -serial "file:$guest/console.log" -serial "pipe:$guest/control" \
        </dev/null >>"$guest/qemu.log" 2>&1 &
    qemu=$(identity $!)
    echo "$qemu" >"$guest/qemu.pid"
}
running() {
    still_runs "$qemu"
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
            kill -KILL "${qemu%% *}"
            [ -z "$left_file" ] || echo "$boot $why" >"$left_file"
        else
            why="qemu ended: $(grep -v '^qemu-system-x86_64: warning' "$guest/qemu.log" | tail -n 1 || true)"
        fi
        wait "${qemu%% *}" 2>/dev/null || true
        emulation="software emulation; KVM was left: $why"
        echo "guest: $emulation" >>"$guest/qemu.log"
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
