#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Wine runs the 32-bit Quarvine.dll, so it comes with its 32-bit half; where
# the kernel refuses 32-bit programs, it runs in an emulated guest, which
# needs qemu, busybox and kmod (its initramfs and the order of its modules)
# but none of qemu's recommendations.
# osslsigncode signs a release (scripts/sign.sh) and the example installer,
# with a key in a file or on a PKCS#11 token through the engine; the tests
# play a token with SoftHSM.
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ g++-multilib python3 git
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    qemu-user-static googletest
    nsis nsis-pluginapi osslsigncode openssl libengine-pkcs11-openssl softhsm2 clang libclang-rt-14-dev libbenchmark-dev
    wine wine32:i386
)
guest_packages=(qemu-system-x86 busybox-static kmod)

missing() {
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
    done
}
mapfile -t missing < <(missing "${packages[@]}")
mapfile -t missing_guest < <(missing "${guest_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_guest[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    export DEBIAN_FRONTEND=noninteractive
    [ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq "${missing[@]}"
    [ ${#missing_guest[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missing_guest[@]}"
fi
