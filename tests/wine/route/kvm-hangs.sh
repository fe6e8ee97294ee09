#!/usr/bin/env bash
# A /dev/kvm that opens but never runs the guest: boot.sh ends the silent
# guest and boots it again under software emulation, and says why. Proven on
# every machine: a qemu-system-x86_64 first on PATH hangs without a word
# when asked for KVM and is the real one otherwise, and QUARVINE_KVM=on has
# boot.sh try KVM whether this machine offers /dev/kvm or not.
# Usage: kvm-hangs.sh STATE
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
state=$1
real=$(command -v qemu-system-x86_64) ||
    { echo "FAILED: qemu-system-x86_64 is not installed (scripts/install-deps.sh installs it)"; exit 1; }
rm -rf "$state"
mkdir -p "$state/bin"
# The hanging qemu records its pid, then sleeps as that process, 300 s at most.
cat >"$state/bin/qemu-system-x86_64" <<QEMU
#!/bin/sh
case " \$* " in *" -accel kvm "*)
    echo \$\$ >"$state/hung"
    exec sleep 300 ;;
esac
exec "$real" "\$@"
QEMU
chmod +x "$state/bin/qemu-system-x86_64"
cache=$("$here/guest/prepare.sh" 2>"$state/prepare.log") ||
    { cat "$state/prepare.log"; echo "FAILED: the guest's kernel could not be prepared"; exit 1; }

started=$SECONDS
PATH=$state/bin:$PATH QUARVINE_KVM=on timeout 240 "$here/guest/boot.sh" "$state/wine" "$cache"
status=$?
took=$((SECONDS - started))
emulation=$(cat "$state/wine/guest/emulation" 2>/dev/null)
hung=$(cat "$state/hung" 2>/dev/null)
"$here/stop.sh" "$state/wine"
echo "boot.sh ended with $status after $took s: ${emulation:-no emulation recorded}"
[ -n "$hung" ] || { echo "FAILED: boot.sh did not try KVM"; exit 1; }
if [ "$(tr '\0' ' ' <"/proc/$hung/cmdline" 2>/dev/null)" = "sleep 300 " ]; then
    kill -KILL "$hung"
    echo "FAILED: the hanging qemu (pid $hung) was left running"
    exit 1
fi
[ "$status" -eq 0 ] || { echo "FAILED: the guest did not boot under software emulation"; exit 1; }
[ "$emulation" = "software emulation; KVM was left: the guest showed no sign of booting within 20 s" ] ||
    { echo "FAILED: the emulation does not say that KVM was left, and why"; exit 1; }
