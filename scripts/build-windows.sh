#!/bin/sh
# Cross-builds the Windows programs, statically linked, with Debian's
# MinGW-w64 compilers: 32-bit x86 into build-win32/bin/ and x86-64 into
# build-win64/bin/.  Run scripts/install-windows-deps.sh (or
# scripts/install-deps.sh) first.
#
# libbzip2 has no MinGW package in Debian, so Debian's own bzip2 source
# package is fetched with apt into build-windows/ and built with each cross
# compiler.  The deb-src lines are derived from the archive that this
# machine's apt installs bzip2 from, and live in a private apt configuration
# under build-windows/; the system's configuration is left as it is.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
work="$root/build-windows"
apt_dir="$work/apt"
source_dir="$work/src"

# The deb-src lines of the archive that bzip2 is installed from, one per
# suite and component, e.g. "deb-src http://.../debian bookworm main".
derive_source_lines() {
    apt-cache policy bzip2 |
        awk '$2 ~ /^[a-z]+:\/\// && $NF == "Packages" {
                 split($3, place, "/")
                 print "deb-src " $2 " " place[1] " " place[2]
             }' |
        sort -u
}

apt_private() {
    apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" \
        -o APT::Sandbox::User=root \
        "$@"
}

# Leaves the unpacked bzip2 source in $source_dir/bzip2-*/.  apt checks the
# files against the archive's signed index before dpkg-source unpacks them.
fetch_bzip2_source() {
    if [ -f "$source_dir/.complete" ]; then
        return
    fi
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial"
    derive_source_lines >"$apt_dir/sources.list"
    if [ ! -s "$apt_dir/sources.list" ]; then
        echo "build-windows: apt knows no archive that provides bzip2." >&2
        exit 1
    fi
    apt_private update
    rm -rf "$source_dir"
    mkdir -p "$source_dir"
    (cd "$source_dir" && apt_private source bzip2)
    touch "$source_dir/.complete"
}

# build_bzip2 TRIPLE PREFIX: builds libbz2.a with the cross compiler and
# installs it with bzlib.h into PREFIX/lib and PREFIX/include.  Debian's
# bzlib.h declares the functions themselves (WINAPI) unless BZ_IMPORT asks
# for pointers into a DLL, so the library and its users agree as they stand.
build_bzip2() {
    triple=$1
    prefix=$2
    if [ -f "$prefix/lib/libbz2.a" ]; then
        return
    fi
    objects="$prefix/obj"
    rm -rf "$prefix"
    mkdir -p "$objects" "$prefix/lib" "$prefix/include"
    for unit in blocksort huffman crctable randtable compress decompress bzlib; do
        "$triple-gcc-posix" -O2 -c "$bzip2_source/$unit.c" -o "$objects/$unit.o"
    done
    "$triple-ar" rcs "$prefix/lib/libbz2.a" "$objects"/*.o
    cp "$bzip2_source/bzlib.h" "$prefix/include/"
}

# build_programs ARCH TRIPLE: configures and builds build-winARCH/.
build_programs() {
    arch=$1
    triple=$2
    build="$root/build-win$arch"
    build_bzip2 "$triple" "$build/bzip2"
    cmake -S "$root" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win$arch.cmake" \
        -DMIRVEL_WINDOWS_DEPS="$build/bzip2" \
        -DMIRVEL_BUILD_TESTS=OFF \
        -DMIRVEL_BUILD_GUI=OFF
    cmake --build "$build" -j 2
}

fetch_bzip2_source
bzip2_source=$(find "$source_dir" -mindepth 1 -maxdepth 1 -type d -name 'bzip2-*' | head -n 1)
if [ -z "$bzip2_source" ] || [ ! -f "$bzip2_source/bzlib.h" ]; then
    echo "build-windows: the bzip2 source did not unpack in $source_dir." >&2
    exit 1
fi
build_programs 32 i686-w64-mingw32
build_programs 64 x86_64-w64-mingw32
