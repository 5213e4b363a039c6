#!/bin/sh
# Installs, from Debian's archive, what the Windows build and its tests need:
# the MinGW-w64 cross compilers (the -posix ones, which have std::thread),
# dpkg-dev for unpacking Debian's bzip2, Nettle and zlib sources, m4 for
# Nettle's configure, rsvg-convert and icotool
# for making Mirvel.exe's icons from our SVGs, Wine for both architectures
# (wine32 needs the i386 architecture), and for the dialog's tests a virtual
# X display and Wine's own fonts (Tahoma, which "MS Shell Dlg" maps to).
# Run as root on Debian 12.
#
# Where the kernel cannot run 32-bit x86 programs (its IA-32 emulation is
# switched off), the 32-bit half of Wine runs under QEMU's user-mode
# emulator: this script then registers qemu-i386 with the kernel's
# binfmt_misc, as the qemu-user-static package does for other
# architectures, and installs Wine's preloaders, without which 32-bit Wine
# spends a minute per program start on address-space reservations.
set -eu

cross_packages="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix dpkg-dev m4 make librsvg2-bin icoutils"
wine_packages="wine wine64 wine32:i386 wine64-preloader wine32-preloader:i386 fonts-wine xvfb xauth"
emulator_packages="qemu-user-static"
wine32_loader=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc

updated=no
update_once() {
    if [ "$updated" = no ]; then
        apt-get update
        updated=yes
    fi
}

# install PACKAGE...: installs those of the packages that are missing.
install() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $package"
    done
    [ -n "$missing" ] || return 0
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    update_once
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    updated=no
    update_once
fi

# shellcheck disable=SC2086
install $cross_packages $wine_packages

can_run_32bit() {
    "$wine32_loader" --version >/dev/null 2>&1
}

register_qemu_i386() {
    grep -qs binfmt_misc /proc/mounts || mount -t binfmt_misc binfmt_misc "$binfmt"
    if [ -e "$binfmt/qemu-i386" ]; then
        echo 1 >"$binfmt/qemu-i386"
        return
    fi
    # ELF, 32-bit, little-endian, executable or shared object, machine i386.
    # F: the kernel opens the emulator now, so it serves every namespace.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
        >"$binfmt/register"
}

if ! can_run_32bit; then
    echo "This kernel does not run 32-bit x86 programs; running them under qemu-i386."
    # shellcheck disable=SC2086
    install $emulator_packages
    register_qemu_i386
    if ! can_run_32bit; then
        echo "install-windows-deps: 32-bit Wine still cannot start." >&2
        exit 1
    fi
fi
