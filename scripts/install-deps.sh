#!/bin/sh
# Installs, from Debian's archive, the packages that building and testing
# Mirvel need and that this machine lacks.  Run as root on Debian 12.
set -eu

# The second line: Nettle and zlib, for the disk's hashes.  The fourth
# line: manual pages (scdoc), icons (rsvg-convert), the validators of the
# desktop files, man for checking the pages, and dpkg-shlibdeps for the
# Debian package.  The fifth: QEMU, busybox and the tools that unpack
# Debian's kernel for the tests against the real drivers.  The sixth: clang
# 14 and its sanitizer and libFuzzer runtimes, for the checked build of
# scripts/build-checked.sh.  The seventh: the peers the rescue is tested
# against (GNU ddrescue and ddrescuelog, mtools, mkfs.fat).  The eighth: the
# openbox window manager of the dialog tests on a real X server, and
# ImageMagick's import, which takes the screenshots of the dialogs in docs/.
# The ninth: sd-bus (libsystemd), the D-Bus client that asks udisks2 to open
# a drive, and for its tests udisks2 itself with udev, the bus daemon,
# dbusmock's polkit and python's D-Bus for a stand-in udisks2.
packages="build-essential cmake pkg-config libgtest-dev libbz2-dev bzip2 time
          nettle-dev zlib1g-dev
          qt6-base-dev qt6-svg-dev fonts-dejavu-core
          scdoc librsvg2-bin desktop-file-utils appstream man-db dpkg-dev
          qemu-system-x86 busybox-static cpio kmod xz-utils
          clang-14 libclang-rt-14-dev
          gddrescue mtools dosfstools
          openbox imagemagick
          libsystemd-dev udisks2 udev dbus python3-dbusmock python3-dbus python3-gi"

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
fi

# The Windows cross-build and its tests under Wine; MIRVEL_SKIP_WINDOWS=1
# leaves them out for a quick local run.
if [ "${MIRVEL_SKIP_WINDOWS:-0}" != 1 ]; then
    "$(dirname "$0")/install-windows-deps.sh"
fi
