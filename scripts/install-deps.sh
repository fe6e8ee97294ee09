#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Wine runs the 32-bit Quarvine.dll, so it comes with its 32-bit half.
set -euo pipefail

packages=(
    cmake ninja-build g++ g++-multilib python3 git
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    qemu-user-static googletest
    nsis clang libclang-rt-14-dev libbenchmark-dev
    wine wine32:i386
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
