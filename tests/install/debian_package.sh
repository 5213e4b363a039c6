#!/bin/sh
# Builds the Debian package with CPack, checks that apt would install it on
# this machine and that it depends on nothing beyond Qt 6, libbz2, Nettle,
# zlib and the C and C++ runtimes, then installs it with dpkg into a scratch
# root, runs mirvel-cli from there (its version, a read of a file-backed drive into a
# raw and a self-extracting image), and removes it again.
# Usage: debian_package.sh BUILD_DIR VERSION
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
BUILD=${1:?usage: debian_package.sh BUILD_DIR VERSION}
VERSION=${2:?usage: debian_package.sh BUILD_DIR VERSION}

in_dir() { (cd "$1" && shift && "$@"); }

if ! cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB failed"
    finish
fi
deb="$work/package/mirvel_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/package"; fail "no package $deb"; finish; }

# Dependencies: computed ones present, and none beyond Qt 6, libbz2, the
# hash libraries and sd-bus (libsystemd); udisks2 recommended, for the users
# without rights to their drive.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libbz2-1.0 libnettle8 zlib1g libqt6widgets6 libqt6svg6 qt6-qpa-plugins libc6 libsystemd0; do
    echo "$depends" | grep -q "\b$library\b" || fail "Depends lacks $library"
done
echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' |
    grep -Ev '^(libc6|libstdc\+\+6|libgcc-s1|libbz2-1\.0|libnettle8|zlib1g|libqt6[a-z0-9]*|qt6-qpa-plugins|libsystemd0)$' \
        >"$work/foreign" && fail "Depends names more than Qt 6, libbz2, Nettle, zlib and libsystemd: $(cat "$work/foreign")"
[ "$(dpkg-deb -f "$deb" Recommends)" = udisks2 ] || fail "the package does not recommend udisks2"
[ "$(dpkg-deb -f "$deb" Package)" = mirvel ] || fail "the package is not called mirvel"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "the package version is not $VERSION"

# apt would install it here, with its dependencies met.
apt-get -s install "$deb" >"$work/apt.log" 2>&1 || fail "apt-get -s install failed: $(cat "$work/apt.log")"
grep -q "^Inst mirvel " "$work/apt.log" || grep -q "^Conf mirvel " "$work/apt.log" ||
    grep -q "mirvel is already the newest version" "$work/apt.log" ||
    fail "apt would not install mirvel: $(cat "$work/apt.log")"

# Installed into a scratch root of its own, apart from this machine's
# packages (whose presence apt checked above).
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/status"
dpkg_scratch() { dpkg --instdir="$root" --admindir="$admin" --force-depends --force-not-root "$@"; }
dpkg_scratch -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
for file in usr/bin/mirvel usr/bin/mirvel-cli usr/libexec/mirvel/SFX.exe \
    usr/share/applications/org.mirvel.Mirvel.desktop usr/share/man/man1/mirvel-cli.1.gz \
    usr/share/icons/hicolor/48x48/apps/org.mirvel.Mirvel.png usr/share/mirvel/homepage/index.html; do
    [ -f "$root/$file" ] || fail "the package did not install /$file"
done

expect 0 "$root/usr/bin/mirvel-cli" --version; stdout_is "mirvel-cli (Mirvel) $VERSION"
head -c 1474560 /dev/urandom >"$work/drive"
mkdir "$work/start"
expect 0 in_dir "$work/start" "$root/usr/bin/mirvel-cli" read --drive "$work/drive" disk.img
same "$work/drive" "$work/start/disk.img"
expect 0 in_dir "$work/start" "$root/usr/bin/mirvel-cli" read --drive "$work/drive" disk.exe
stdout_has "Self-extracting image made with the stub $root/usr/libexec/mirvel/SFX.exe"
expect 0 "$work/start/disk.exe" --extract "$work/extracted.img"
same "$work/drive" "$work/extracted.img"

dpkg_scratch -r mirvel >"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
absent "$root/usr/bin/mirvel-cli"
absent "$root/usr/libexec/mirvel/SFX.exe"
absent "$root/usr/share/applications/org.mirvel.Mirvel.desktop"
finish
