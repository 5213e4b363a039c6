#!/bin/sh
# Prepares the guest that the kernel tests boot in QEMU, in GUEST_DIR:
#   kernel/vmlinux          Debian's current amd64 kernel, uncompressed (it
#                           boots in about half the time of the bzImage)
#   kernel/modules/*.ko     the floppy driver, and the USB storage stack
#   kernel/*.modules        the order to load them in, one file per group
#   initramfs.cpio          busybox, the modules, the two static programs
#                           and the guest's /init
# The kernel is fetched with apt once and kept; the initramfs is packed anew
# on every run, so that it holds the programs just built.
# Usage: prepare_guest.sh GUEST_DIR MIRVEL_CLI_STATIC JOB_SEQUENCE_STATIC
set -eu
guest=${1:?usage: prepare_guest.sh GUEST_DIR MIRVEL_CLI JOB_SEQUENCE}
cli=${2:?usage: prepare_guest.sh GUEST_DIR MIRVEL_CLI JOB_SEQUENCE}
jobs=${3:?usage: prepare_guest.sh GUEST_DIR MIRVEL_CLI JOB_SEQUENCE}
here=$(cd "$(dirname "$0")" && pwd)
kernel="$guest/kernel"

# The package that linux-image-amd64 depends on, e.g. linux-image-6.1.0-58-amd64.
current_kernel_package() {
    apt-cache depends linux-image-amd64 |
        awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }'
}

download() {
    apt-get -o APT::Sandbox::User=root download "$1"
}

# The bzImage holds the kernel as one xz stream; cut it out and unpack it.
extract_vmlinux() {
    offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || { echo "prepare_guest: no xz stream in $1" >&2; exit 1; }
    tail -c "+$((offset + 1))" "$1" | xz -dc --single-stream >"$2"
}

# copy_modules ROOT VERSION GROUP MODULE...: copies the modules and their
# dependencies to $kernel/modules and lists them in load order in GROUP.modules.
copy_modules() {
    root=$1 version=$2 group=$3
    shift 3
    modprobe -d "$root" -S "$version" -a --show-depends "$@" |
        awk '$1 == "insmod" && !seen[$2]++ { print $2 }' >"$kernel/$group.paths"
    : >"$kernel/$group.modules"
    while read -r module; do
        cp "$module" "$kernel/modules/"
        basename "$module" >>"$kernel/$group.modules"
    done <"$kernel/$group.paths"
    rm "$kernel/$group.paths"
}

prepare_kernel() {
    package=$(current_kernel_package)
    # A machine whose package lists were cleaned knows no kernel yet.
    [ -n "$package" ] || { apt-get update && package=$(current_kernel_package); }
    [ -n "$package" ] || { echo "prepare_guest: apt knows no linux-image-amd64" >&2; exit 1; }
    if [ -f "$kernel/.complete" ] && [ "$(cat "$kernel/.complete")" = "$package" ]; then
        return
    fi
    rm -rf "$kernel"
    mkdir -p "$kernel/modules" "$kernel/unpack"
    # An old package list may name a kernel the archive no longer has.
    (cd "$kernel/unpack" && { download "$package" || { apt-get update && download "$package"; }; })
    dpkg-deb -x "$kernel/unpack"/*.deb "$kernel/unpack/root"
    version=$(basename "$kernel/unpack/root/lib/modules"/*)
    depmod -b "$kernel/unpack/root" "$version"
    extract_vmlinux "$kernel/unpack/root/boot/vmlinuz-$version" "$kernel/vmlinux"
    copy_modules "$kernel/unpack/root" "$version" floppy floppy
    copy_modules "$kernel/unpack/root" "$version" usb xhci_pci usb_storage sd_mod
    rm -rf "$kernel/unpack"
    echo "$package" >"$kernel/.complete"
}

pack_initramfs() {
    tree="$guest/tree"
    rm -rf "$tree"
    mkdir -p "$tree/bin" "$tree/sbin" "$tree/usr/bin" "$tree/usr/sbin" "$tree/dev" \
        "$tree/proc" "$tree/sys" "$tree/tmp" "$tree/data" "$tree/lib/modules"
    cp /bin/busybox "$tree/bin/busybox"
    # Without their debugging sections the programs are a third as big.
    strip -o "$tree/bin/mirvel-cli" "$cli"
    strip -o "$tree/bin/job_sequence" "$jobs"
    cp "$here/guest_init.sh" "$tree/init"
    cp "$here/guest_ask.sh" "$tree/bin/ask"
    cp "$here/scenarios.sh" "$tree/scenarios.sh"
    chmod 755 "$tree/init" "$tree/bin/ask"
    cp "$kernel/modules"/*.ko "$kernel"/*.modules "$tree/lib/modules/"
    (cd "$tree" && find . | cpio -o -H newc --quiet) >"$guest/initramfs.cpio.new"
    mv "$guest/initramfs.cpio.new" "$guest/initramfs.cpio"
    rm -rf "$tree"
}

for tool in qemu-system-x86_64 cpio depmod xz strip; do
    command -v "$tool" >/dev/null || {
        echo "prepare_guest: $tool is missing; scripts/install-deps.sh installs it" >&2
        exit 1
    }
done
[ -x /bin/busybox ] || { echo "prepare_guest: /bin/busybox (busybox-static) is missing" >&2; exit 1; }
mkdir -p "$guest"
prepare_kernel
pack_initramfs
echo "guest ready: $(cat "$kernel/.complete"), $(wc -c <"$guest/initramfs.cpio") bytes of initramfs"
