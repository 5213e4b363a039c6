#!/bin/sh
# mirvel-cli hash, run as a user would: every hash of the disk an image
# carries agrees with the standard tools (sha256sum, sha1sum, md5sum and
# zlib's CRC32 through Python) run on the raw disk, for all three kinds of
# image; a damaged image fails with the message a write gives.
# Usage: hashes.sh CLI SFX
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
CLI=$(absolute "${1:?usage: hashes.sh CLI SFX}")
SFX=$(absolute "${2:?usage: hashes.sh CLI SFX}")

crc32() { python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
first() { "$1" "$2" | cut -d' ' -f1; }
# expected_for NAME DISK: the lines hash should print for NAME carrying DISK.
expected_for() {
    printf '%s\n  CRC32    %s\n  MD5      %s\n  SHA-1    %s\n  SHA-256  %s\n' "$1" "$(crc32 "$2")" \
        "$(first md5sum "$2")" "$(first sha1sum "$2")" "$(first sha256sum "$2")"
}

head -c 1474560 /dev/urandom >"$work/disk.img"
{ bzip2 -9 -c "$work/disk.img"; printf CIM; } >"$work/disk.cim"
mkdir "$work/sfx"
cp "$SFX" "$work/sfx/SFX.exe"
(cd "$work/sfx" && "$CLI" read --drive "$work/disk.img" disk.exe >/dev/null 2>&1) ||
    fail "no self-extracting image made"
{ cat "$work/disk.img"; head -c 4096 /dev/urandom; } >"$work/long.img"
# A disk of one repeated byte: a different disk hashes differently.
head -c 1474560 /dev/zero | tr '\0' '\345' >"$work/other.img"

for image in disk.img disk.cim sfx/disk.exe long.img; do
    expect 0 "$CLI" hash "$work/$image"
    stdout_is "$(expected_for "$work/$image" "$work/disk.img")"
done
expect 0 "$CLI" hash "$work/other.img"
stdout_is "$(expected_for "$work/other.img" "$work/other.img")"

# Several images in one call, in the order given.
expect 0 "$CLI" hash "$work/other.img" "$work/disk.cim"
stdout_is "$(expected_for "$work/other.img" "$work/other.img")
$(expected_for "$work/disk.cim" "$work/disk.img")"

# Damaged images: the message a write gives; the others are still hashed.
{ head -c 1000 "$work/disk.cim"; head -c 5000 /dev/urandom; tail -c +6001 "$work/disk.cim"; } >"$work/corrupt.cim"
head -c 1474559 "$work/disk.img" >"$work/short.img"
expect 1 "$CLI" hash "$work/corrupt.cim" "$work/disk.img"
stderr_has "Corrupt Compressed Image: Unable to decompress the Image file"
stdout_is "$(expected_for "$work/disk.img" "$work/disk.img")"
expect 1 "$CLI" hash "$work/short.img"
stderr_has "Invalide Image: Invalid Image File Please Make sure file is valid!!!"
stdout_is ""
expect 1 "$CLI" hash "$work/no-such.img"
stderr_has "Unable to open: Invalid Image File Please Make sure file is valid!!!"
[ -z "$(ls -A "$work/mirvel-$(id -u)" 2>/dev/null)" ] || fail "hash left files in the temporary directory"

expect 2 "$CLI" hash;                           stderr_has "the IMAGE file is missing"
expect 2 "$CLI" hash --drive "$work/disk.img" "$work/disk.img"
stderr_has "hash touches no drive; it cannot go with --drive"
expect 0 "$CLI" --help;                         stdout_has "mirvel-cli hash [--unfinished] IMAGE..."

finish
