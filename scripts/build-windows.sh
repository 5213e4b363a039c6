#!/bin/sh
# Cross-builds the Windows programs, statically linked, with Debian's
# MinGW-w64 compilers: 32-bit x86 into build-win32/bin/ and x86-64 into
# build-win64/bin/.  Run scripts/install-windows-deps.sh (or
# scripts/install-deps.sh) first.
#
# The libraries the programs link (libbzip2 for images, GNU Nettle and zlib
# for the disk's hashes) have no MinGW packages in Debian, so Debian's own
# source packages are fetched with apt into build-windows/ and built with
# each cross compiler.  The deb-src lines are derived from the archive that
# this machine's apt installs bzip2 from, and live in a private apt
# configuration under build-windows/; the system's configuration is left as
# it is.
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

# fetch_source PACKAGE: leaves the unpacked source of Debian's PACKAGE in
# $source_dir/PACKAGE/PACKAGE-*/.  apt checks the files against the
# archive's signed index before dpkg-source unpacks them.
fetch_source() {
    package=$1
    if [ -f "$source_dir/$package/.complete" ]; then
        return
    fi
    if [ ! -s "$apt_dir/sources.list" ]; then
        mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial"
        derive_source_lines >"$apt_dir/sources.list"
        if [ ! -s "$apt_dir/sources.list" ]; then
            echo "build-windows: apt knows no archive that provides bzip2." >&2
            exit 1
        fi
        apt_private update
    fi
    rm -rf "${source_dir:?}/$package"
    mkdir -p "$source_dir/$package"
    (cd "$source_dir/$package" && apt_private source "$package")
    touch "$source_dir/$package/.complete"
}

# unpacked_source PACKAGE FILE: the directory of PACKAGE's unpacked source,
# checked by a FILE it must hold.
unpacked_source() {
    found=$(find "$source_dir/$1" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
    if [ -z "$found" ] || [ ! -f "$found/$2" ]; then
        echo "build-windows: the $1 source did not unpack in $source_dir/$1." >&2
        exit 1
    fi
    echo "$found"
}

# build_static_library TRIPLE PREFIX NAME SOURCE "HEADERS" "UNITS": compiles
# the C units UNITS of the unpacked SOURCE with the cross compiler into
# PREFIX/lib/libNAME.a and installs HEADERS (files of SOURCE) into
# PREFIX/include; nothing when the library is there already.
build_static_library() {
    triple=$1
    prefix=$2
    name=$3
    source=$4
    headers=$5
    units=$6
    if [ -f "$prefix/lib/lib$name.a" ]; then
        return
    fi
    objects="$prefix/obj-$name"
    rm -rf "$objects"
    mkdir -p "$objects" "$prefix/lib" "$prefix/include"
    for unit in $units; do
        "$triple-gcc-posix" -O2 -c "$source/$unit.c" -o "$objects/$unit.o"
    done
    "$triple-ar" rcs "$prefix/lib/lib$name.a" "$objects"/*.o
    for header in $headers; do
        cp "$source/$header" "$prefix/include/"
    done
}

# build_bzip2 TRIPLE PREFIX: libbz2.a and bzlib.h.  Debian's bzlib.h
# declares the functions themselves (WINAPI) unless BZ_IMPORT asks for
# pointers into a DLL, so the library and its users agree as they stand.
build_bzip2() {
    build_static_library "$1" "$2" bz2 "$bzip2_source" bzlib.h \
        "blocksort huffman crctable randtable compress decompress bzlib"
}

# build_zlib TRIPLE PREFIX: libz.a from the library's own units (its gz*
# file functions included), with zlib.h and zconf.h.
build_zlib() {
    build_static_library "$1" "$2" z "$zlib_source" "zlib.h zconf.h" \
        "adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil"
}

# build_nettle TRIPLE PREFIX: configures GNU Nettle for the cross compiler
# as its own build system wants, without the public-key half (which would
# need GMP), assembly, documentation or a DLL, and installs libnettle.a and
# its headers into PREFIX.  It builds in a directory of its own.
build_nettle() {
    triple=$1
    prefix=$2
    if [ -f "$prefix/lib/libnettle.a" ]; then
        return
    fi
    objects="$prefix/obj-nettle"
    rm -rf "$objects"
    mkdir -p "$objects"
    (
        cd "$objects"
        # logged STEP COMMAND...: runs the command into STEP.log, shown
        # only when it fails.
        logged() {
            step=$1; shift
            "$@" >"$step.log" 2>&1 || { cat "$step.log" >&2; exit 1; }
        }
        logged configure "$nettle_source/configure" --host="$triple" --prefix="$prefix" \
            CC="$triple-gcc-posix" --disable-public-key --disable-assembler \
            --disable-documentation --disable-shared --disable-openssl
        # Debian's patches leave configure and aclocal.m4 newer than the
        # autoheader stamp; the shipped config.h.in is the one to use.
        logged make make -j 2 AUTOHEADER=true libnettle.a
        logged install make AUTOHEADER=true install-headers install-static
    )
}

# build_programs ARCH TRIPLE: configures and builds build-winARCH/.
build_programs() {
    arch=$1
    triple=$2
    build="$root/build-win$arch"
    build_bzip2 "$triple" "$build/deps"
    build_zlib "$triple" "$build/deps"
    build_nettle "$triple" "$build/deps"
    cmake -S "$root" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win$arch.cmake" \
        -DMIRVEL_WINDOWS_DEPS="$build/deps" \
        -DMIRVEL_BUILD_TESTS=OFF \
        -DMIRVEL_BUILD_GUI=OFF
    cmake --build "$build" -j 2
}

for package in bzip2 nettle zlib; do
    fetch_source "$package"
done
bzip2_source=$(unpacked_source bzip2 bzlib.h)
nettle_source=$(unpacked_source nettle sha2.h)
zlib_source=$(unpacked_source zlib zlib.h)
build_programs 32 i686-w64-mingw32
build_programs 64 x86_64-w64-mingw32
