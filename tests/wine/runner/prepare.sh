#!/usr/bin/env bash
# Prepares the emulated guest that runs the Windows tier where this
# runner's kernel refuses 32-bit programs: the kernel of Debian's own
# linux-image-amd64, which runs them, and an initramfs that mounts this
# runner's root over 9p. Both are kept in a cache folder named for all that
# makes them (these scripts, the kernel and busybox versions), built beside
# it and moved into place whole, and checked before each use (the cache
# helpers of lib.sh). Prints the cache folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
init=$(cd "$here/../guest" && pwd)/init
# depmod and modprobe, which an ordinary user's PATH may lack.
PATH=$PATH:/usr/sbin:/sbin
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# The package that linux-image-amd64 depends on is the current kernel. It is
# unpacked, not installed: the runner's own kernel stays.
choose() {
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
        sed -n 's/^ *Depends: \(linux-image-[0-9].*\)$/\1/p' | head -n 1)
    version=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    busybox=$(dpkg-query -W -f='${Version}' busybox-static)
    key=$(cat "$here/prepare.sh" "$init" - <<<"$package $version busybox $busybox" | sha256sum | cut -c 1-16)
}
choose
if [ -z "$package" ] || [ -z "$version" ]; then
    $sudo apt-get update -qq >&2
    choose
fi
[ -n "$package" ] && [ -n "$version" ] || { echo "no kernel package behind linux-image-amd64" >&2; exit 1; }
reuse_cache guest "$key" && exit 0

download=$(mktemp -d)
trap 'rm -rf "$download" "${work:-}"' EXIT
# As root, apt downloads as its own user, who gets the folder.
[ -n "$sudo" ] || chown _apt "$download"
fetch() {
    (cd "$download" && apt-get download -q "$package=$version" >/dev/null 2>&1)
}
if ! fetch; then
    # Package lists that name a kernel the mirror no longer has.
    $sudo apt-get update -qq >&2
    choose
    fetch || { echo "cannot download $package $version" >&2; exit 1; }
fi
# Made after the download, which may have named a newer kernel, and a key.
work=$(cache_work guest "$key")
release=${package#linux-image-}
kernel=$work/kernel
mkdir "$kernel"
dpkg-deb --fsys-tarfile "$download"/*.deb | tar -x -C "$kernel" ./boot ./lib/modules

# The initramfs: busybox, the modules that reach the 9p share in the order
# the kernel's own modules.dep gives, made here by its depmod, and the
# guest's first process.
root=$work/initramfs
mkdir -p "$root/bin" "$root/modules" "$root/proc" "$root/root"
cp /bin/busybox "$root/bin/busybox"
depmod -b "$kernel" "$release"
modprobe -d "$kernel" -S "$release" -a --show-depends 9p 9pnet_virtio virtio_pci |
    awk '$1 == "insmod" && !seen[$2]++ { print $2 }' >"$work/modules"
while read -r module; do
    name=$(basename "$module")
    name=${name%%.ko*}
    case $module in
    *.xz) xz -dc "$module" ;;
    *) cat "$module" ;;
    esac >"$root/modules/$name.ko"
    echo "$name" >>"$root/modules/order"
done <"$work/modules"
cp "$init" "$root/init"
chmod 755 "$root/init"

folder=$work/guest
mkdir "$folder"
(cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$folder/initrd.img"
cp "$kernel/boot/vmlinuz-$release" "$folder/vmlinuz"
echo "$release" >"$folder/release"
put_cache "$folder" guest "$key"
