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
# Where /dev/kvm is offered but does not work, qemu falls back to software.
accel=(-accel tcg,thread=multi)
[ ! -e /dev/kvm ] || accel=(-accel kvm "${accel[@]}")

# Kernel: its messages on the first serial port, power-off rather than a
# hang should the session end early, and the session's parameters, which
# the guest's init receives as environment variables. Shares: this
# machine's root, read-only, with files of its several file systems kept
# apart (multidevs=remap), and the build's Wine state, the one folder the
# guest writes; both work as an ordinary user (security_model=none).
# Serial ports: ttyS0 the console, ttyS1 the jobs and their answers (a pair
# of fifos); a job's output is a file of its own in the state.
setsid qemu-system-x86_64 -M q35 "${accel[@]}" -cpu qemu64 -smp 2 -m 6G \
    -display none -monitor none -no-reboot -nic none \
    -kernel "$cache/vmlinuz" -initrd "$cache/initrd.img" \
    -append "console=ttyS0 quiet panic=-1 quarvine_session=$here/session.sh quarvine_state=$state" \
    -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=root,mount_tag=host0 \
    -fsdev local,id=state,path="$state",security_model=none \
    -device virtio-9p-pci,fsdev=state,mount_tag=state \
    -serial "file:$guest/console.log" -serial "pipe:$guest/control" \
    </dev/null >"$guest/qemu.log" 2>&1 &
pid=$!
echo "$pid" >"$guest/qemu.pid"

# Opened read-write, the fifo never waits for qemu to open it. The boot ends
# within 180 s, or as soon as qemu does.
exec 4<>"$guest/control.out"
line=
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ] && is_guest_of "$pid" "$state"; do
    IFS= read -r -t 1 part <&4 || { line+=$part; continue; }
    line+=$part
    if [ "$line" = ready ]; then
        emulation="software emulation"
        [ "${accel[1]}" != kvm ] || grep -q "falling back" "$guest/qemu.log" || emulation=kvm
        echo "$emulation" >"$guest/emulation"
        touch "$guest/ready"
        exit 0
    fi
    line=
done
if is_guest_of "$pid" "$state"; then
    echo "guest: not ready within 180 s; qemu's own output:" >&2
else
    echo "guest: qemu ended before the guest was ready; its own output:" >&2
fi
tail -n 20 "$guest/qemu.log" >&2
exit 1
