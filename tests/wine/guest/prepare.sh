#!/usr/bin/env bash
# Prepares the emulated guest that runs the Windows tier where this
# machine's kernel refuses 32-bit programs: the kernel of Debian's own
# linux-image-amd64, which runs them, and an initramfs that mounts this
# machine's root over 9p. Both are kept in a cache, so only the first run
# fetches them, and a new init makes a new initramfs. Prints the cache folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
init=$(sha256sum "$here/init" | cut -c 1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quarvine/guest-$init
if [ -s "$cache/vmlinuz" ] && [ -s "$cache/initrd.img" ]; then
    echo "$cache"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The package that linux-image-amd64 depends on is the current kernel. It is
# unpacked, not installed: this machine's own kernel stays.
kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)$/\1/p' | head -n 1
}
package=$(kernel_package)
if [ -z "$package" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq >&2
    package=$(kernel_package)
fi
[ -n "$package" ] || { echo "no kernel package behind linux-image-amd64" >&2; exit 1; }
# apt's download sandbox user must be able to write there.
chmod 777 "$work"
(cd "$work" && apt-get download -q "$package" >/dev/null 2>&1) ||
    { echo "cannot download $package" >&2; exit 1; }
dpkg-deb -x "$work"/"$package"_*.deb "$work/kernel"
release=${package#linux-image-}
modules=$work/kernel/lib/modules/$release/kernel

# The initramfs: busybox, the modules that reach the 9p share, in the order
# they depend on one another (this machine has no depmod to work it out),
# and the guest's first process.
root=$work/initramfs
mkdir -p "$root/bin" "$root/modules" "$root/proc" "$root/root"
cp /bin/busybox "$root/bin/busybox"
for module in drivers/virtio/virtio_ring drivers/virtio/virtio drivers/virtio/virtio_pci_modern_dev \
    drivers/virtio/virtio_pci_legacy_dev drivers/virtio/virtio_pci fs/netfs/netfs fs/fscache/fscache \
    net/9p/9pnet net/9p/9pnet_virtio fs/9p/9p; do
    cp "$modules/$module.ko" "$root/modules/"
    basename "$module" >>"$root/modules/order"
done
cp "$here/init" "$root/init"
chmod 755 "$root/init"

mkdir -p "$cache"
(cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$cache/initrd.img"
cp "$work/kernel/boot/vmlinuz-$release" "$cache/vmlinuz"
echo "$release" >"$cache/release"
echo "$cache"
