#!/usr/bin/env bash
# How boot.sh meets a qemu that fails under KVM, on every runner: a fake
# qemu-system-x86_64 first on PATH, asked for KVM whether the runner
# offers /dev/kvm or not (QUARVINE_KVM=on), and a fake kernel; nothing is
# booted. On a state and a cache of its own.
#   fails  qemu exits at once, whatever it is asked: boot.sh fails within a
#          minute with qemu's own message, and KVM is not left for the boot;
#   hangs  qemu hangs without a word under KVM and boots otherwise: boot.sh
#          ends it and boots under software emulation, says why, and leaves
#          KVM for the rest of the runner's boot.
# Usage: kvm.sh fails|hangs FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
case=$1
folder=$2
state=$folder/wine
export XDG_CACHE_HOME=$folder/cache PATH=$folder/bin:$PATH
. "$here/lib.sh"
"$here/runner/stop.sh" "$state" >/dev/null || fail "what an earlier run of this test left still runs"
rm -rf "$folder"
mkdir -p "$folder/bin" "$folder/kernel" "$folder/cache"
touch "$folder/kernel/vmlinuz" "$folder/kernel/initrd.img"

# The guest that boots says so on its console and on the control pipe, and
# powers off when told; the one that hangs keeps its command line, by which
# stop.sh knows a guest.
cat >"$folder/bin/qemu-system-x86_64" <<QEMU
#!/bin/bash
if [ $case = fails ]; then
    echo "qemu-system-x86_64: this qemu of the self-test cannot start" >&2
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
echo "Linux version 0 (the self-test's guest)" >"\$console"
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
    timeout 240 "$here/runner/boot.sh" "$state" "$folder/kernel" 2>&1)
status=$?
took=$((SECONDS - started))
emulation=$(cat "$state/guest/emulation" 2>/dev/null)
hung=$(cat "$folder/hung" 2>/dev/null)
stopped=$("$here/runner/stop.sh" "$state" 2>&1)
echo "$output"
echo "boot.sh ended with $status after $took s: ${emulation:-no emulation recorded}; stop.sh: ${stopped:-nothing to end}"
left=$(guests_of "$state")
[ -z "$left" ] || { kill -KILL "${left%% *}"; fail "the fake guest (pid ${left%% *}) was left running"; }
if [ "$case" = fails ]; then
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "boot.sh did not fail by itself"
    [ "$took" -le 60 ] || fail "boot.sh took more than a minute to fail"
    grep -q "this qemu of the self-test cannot start" <<<"$output" || fail "qemu's own message was not shown"
    [ ! -e "$caches/kvm-left" ] || fail "a qemu that ended left KVM: $(cat "$caches/kvm-left")"
    exit 0
fi
why="the guest showed no sign of booting within 20 s"
[ -n "$hung" ] || fail "boot.sh did not try KVM"
[ "$status" -eq 0 ] || fail "the guest did not boot under software emulation"
[ "$emulation" = "software emulation; KVM was left: $why" ] ||
    fail "the emulation does not say that KVM was left, and why"
[ "$(cat "$caches/kvm-left")" = "$(cat /proc/sys/kernel/random/boot_id) $why" ] ||
    fail "KVM was not left for the rest of this boot"
