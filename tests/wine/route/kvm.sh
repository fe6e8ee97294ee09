#!/usr/bin/env bash
# How boot.sh meets a qemu that fails under KVM, on every machine: a fake
# qemu-system-x86_64 first on PATH, asked for KVM whether this machine
# offers /dev/kvm or not (QUARVINE_KVM=on), and a fake kernel; nothing is
# booted. On a state and a cache of its own.
#   fails  qemu exits at once, whatever it is asked: boot.sh fails within a
#          minute with qemu's own message, and KVM is not left for the boot;
#   hangs  qemu hangs without a word under KVM and boots otherwise: boot.sh
#          ends it and boots under software emulation, says why, and leaves
#          KVM for the rest of the machine's boot.
# Usage: kvm.sh fails|hangs FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
case=$1
folder=$2
state=$folder/wine
"$here/host/stop.sh" "$state" >/dev/null || { echo "FAILED: what an earlier run of this test left still runs"; exit 1; }
rm -rf "$folder"
mkdir -p "$folder/bin" "$folder/kernel" "$folder/cache"
export XDG_CACHE_HOME=$folder/cache PATH=$folder/bin:$PATH
. "$here/lib.sh"
touch "$folder/kernel/vmlinuz" "$folder/kernel/initrd.img"

# The guest that boots says so on its console and on the control pipe, and
# powers off when told; the one that hangs keeps its command line, by which
# stop.sh knows a guest.
cat >"$folder/bin/qemu-system-x86_64" <<QEMU
#!/bin/bash
if [ $case = fails ]; then
    echo "qemu-system-x86_64: this qemu of the route test cannot start" >&2
    exit 1
fi
for argument; do
    case \$argument in
    file:*) console=\${argument#file:} ;;
    pipe:*) control=\${argument#pipe:} ;;
    -accel) accel=next ;;
    *) [ "\${accel:-}" != next ] || accel=\$argument ;;
    esac
done
if [ "\$accel" = kvm ]; then
    echo "\$\$" >"$folder/hung"
    while :; do sleep 1; done
fi
echo "Linux version 0 (the route test's guest)" >"\$console"
echo ready >"\$control.out"
exec 3<>"\$control.in"
while read -r line <&3; do
    [ "\$line" != off ] || exit 0
done
QEMU
chmod +x "$folder/bin/qemu-system-x86_64"

started=$SECONDS
# Marked as a run's, as timeout holds boot.sh out of the reach of a Ctrl-C
# that stops this test: the next run's stop.sh ends it.
output=$(QUARVINE_WINE_RUN=$(realpath -m "$state") QUARVINE_KVM=on \
    timeout 240 "$here/host/boot.sh" "$state" "$folder/kernel" 2>&1)
status=$?
took=$((SECONDS - started))
emulation=$(cat "$state/guest/emulation" 2>/dev/null)
hung=$(cat "$folder/hung" 2>/dev/null)
stopped=$("$here/host/stop.sh" "$state" 2>&1)
echo "$output"
echo "boot.sh ended with $status after $took s: ${emulation:-no emulation recorded}; stop.sh: ${stopped:-nothing to end}"
left=$(guests_of "$state")
[ -z "$left" ] || { kill -KILL "${left%% *}"; echo "FAILED: the fake guest (pid ${left%% *}) was left running"; exit 1; }
if [ "$case" = fails ]; then
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "FAILED: boot.sh did not fail by itself"; exit 1; }
    [ "$took" -le 60 ] || { echo "FAILED: boot.sh took more than a minute to fail"; exit 1; }
    grep -q "this qemu of the route test cannot start" <<<"$output" || { echo "FAILED: qemu's own message was not shown"; exit 1; }
    [ ! -e "$caches/kvm-left" ] || { echo "FAILED: a qemu that ended left KVM: $(cat "$caches/kvm-left")"; exit 1; }
    exit 0
fi
why="the guest showed no sign of booting within 20 s"
[ -n "$hung" ] || { echo "FAILED: boot.sh did not try KVM"; exit 1; }
[ "$status" -eq 0 ] || { echo "FAILED: the guest did not boot under software emulation"; exit 1; }
[ "$emulation" = "software emulation; KVM was left: $why" ] ||
    { echo "FAILED: the emulation does not say that KVM was left, and why"; exit 1; }
[ "$(cat "$caches/kvm-left")" = "$(cat /proc/sys/kernel/random/boot_id) $why" ] ||
    { echo "FAILED: KVM was not left for the rest of this boot"; exit 1; }
