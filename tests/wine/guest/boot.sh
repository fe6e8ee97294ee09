#!/usr/bin/env bash
# Starts the emulated guest of a test run in the background, on this
# machine's root shared over 9p, and waits until it takes jobs (job.sh).
# Its console, qemu's own output and the jobs' output go to files in
# STATE/guest, never to the caller's output, which the guest outlives.
# Usage: boot.sh STATE CACHE
set -euo pipefail
state=$(realpath "$1")
cache=$2
here=$(cd "$(dirname "$0")" && pwd)
guest=$state/guest
mkdir -p "$guest"
rm -f "$guest/control.in" "$guest/control.out"
mkfifo "$guest/control.in" "$guest/control.out"
: >"$guest/output.log"

if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    accel=(-accel kvm -cpu host)
    echo "kvm" >"$guest/emulation"
else
    # Under software emulation, -cpu max kills every 32-bit Wine process at
    # its first set_thread_area; the plain qemu64 model runs them.
    accel=(-accel tcg,thread=multi -cpu qemu64)
    echo "software emulation" >"$guest/emulation"
fi

# Kernel: its messages on the first serial port, and power-off rather than a
# hang should the session end early. Share: the whole root, with files of
# this machine's several file systems kept apart (multidevs=remap). Serial
# ports: the console, the jobs and their answers (a pair of fifos), the
# jobs' output.
setsid qemu-system-x86_64 -M q35 "${accel[@]}" -smp 2 -m 6G \
    -display none -monitor none -no-reboot -nic none -pidfile "$guest/qemu.pid" \
    -kernel "$cache/vmlinuz" -initrd "$cache/initrd.img" \
    -append "console=ttyS0 quiet panic=-1 quarvine_session=$here/session.sh" \
    -fsdev local,id=root,path=/,security_model=passthrough,multidevs=remap \
    -device virtio-9p-pci,fsdev=root,mount_tag=host0 \
    -serial "file:$guest/console.log" -serial "pipe:$guest/control" -serial "file:$guest/output.log" \
    </dev/null >"$guest/qemu.log" 2>&1 &

if read -r -t 120 answer <"$guest/control.out" && [ "$answer" = ready ]; then
    exit 0
fi
echo "guest: not ready within 120 s; qemu's own output ends:" >&2
tail -n 10 "$guest/qemu.log" >&2
exit 1
