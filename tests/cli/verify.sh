#!/bin/sh
# A write is read back and compared with its image, and the disk's SHA-256
# is printed after a read and a write: mirvel-cli and SFX.exe run as a user
# would, over drives that lie (support/lying_drive.cpp drops the writes of
# chosen sectors and reports them done).
# Usage: verify.sh CLI SFX LYING_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
CLI=$(absolute "${1:?usage: verify.sh CLI SFX LYING_DRIVE_LIBRARY}")
SFX=$(absolute "${2:?usage: verify.sh CLI SFX LYING_DRIVE_LIBRARY}")
LIAR=$(absolute "${3:?usage: verify.sh CLI SFX LYING_DRIVE_LIBRARY}")

blank() { head -c 1474560 /dev/zero >"$work/$1"; }
sha256() { sha256sum "$1" | cut -d' ' -f1; }
# lying DRIVE SECTORS STATUS COMMAND...: runs the command over DRIVE, which
# drops the writes of SECTORS (comma-separated).
lying() {
    drive=$1 sectors=$2; shift 2
    LD_PRELOAD="$LIAR" MIRVEL_LYING_DRIVE="$drive" MIRVEL_LYING_DRIVE_SECTOR="$sectors" expect "$@"
}
# differs_only_at DRIVE IMAGE SECTOR: the drive holds the image but for
# that sector, which holds zeros.
differs_only_at() {
    cmp -s "$1" "$2" && fail "$1 holds all of $2: the drive did not lie"
    head -c $(($3 * 512)) "$2" >"$work/expected"
    head -c 512 /dev/zero >>"$work/expected"
    tail -c +$((($3 + 1) * 512 + 1)) "$2" >>"$work/expected"
    same "$work/expected" "$1"
}

head -c 1474560 /dev/urandom >"$work/disk.img"
{ bzip2 -9 -c "$work/disk.img"; printf CIM; } >"$work/disk.cim"
mkdir "$work/sfx"
cp "$SFX" "$work/sfx/SFX.exe"
(cd "$work/sfx" && "$CLI" read --drive "$work/disk.img" disk.exe >/dev/null 2>&1) ||
    fail "no self-extracting image made"

# An honest drive: written, read back, and the hash of what was read back.
for image in disk.img disk.cim; do
    blank drive; expect 0 "$CLI" write --drive "$work/drive" "$work/$image"
    same "$work/disk.img" "$work/drive"
    stdout_has "Verifying Floppy [   9 KB   0%]"
    stdout_has "Verifying Floppy [1440 KB 100%]"
    stderr_has "Done!: Image Writting Completed"
    stdout_has "SHA-256: $(sha256 "$work/disk.img")"
done

# A read prints the hash of the disk it read, whatever kind of image it makes.
for image in read.img read.cim; do
    expect 0 "$CLI" read --drive "$work/disk.img" "$work/$image"
    stdout_has "SHA-256: $(sha256 "$work/disk.img")"
done

# Sector 100 is cylinder 2, head 1, sector 11; the last sector is 79/1/18.
blank drive; lying "$work/drive" 100 1 "$CLI" write --drive "$work/drive" "$work/disk.img"
stderr_has "Verify Failed: The disk does not hold the image: 1 of 2880 sectors differs from it, sector 100 (cylinder 2, head 1, sector 11)."
stderr_lacks "Image Writting Completed"
stdout_has "Verifying Floppy"
grep -qF "SHA-256" "$work/out" && fail "a failed verify printed a hash"
differs_only_at "$work/drive" "$work/disk.img" 100

blank drive; lying "$work/drive" 2879,100,0 1 "$CLI" write --drive "$work/drive" "$work/disk.cim"
stderr_has "3 of 2880 sectors differ from it, the first at sector 0 (cylinder 0, head 0, sector 1)."
stderr_lacks "Image Writting Completed"

# --no-verify trusts the drive: the lie goes unnoticed, and the hash is
# that of the image written.
blank drive; lying "$work/drive" 100 0 "$CLI" write --no-verify --drive "$work/drive" "$work/disk.img"
stderr_has "Done!: Image Writting Completed"
grep -qF "Verifying" "$work/out" && fail "--no-verify read the disk back"
stdout_has "SHA-256: $(sha256 "$work/disk.img")"
differs_only_at "$work/drive" "$work/disk.img" 100

# The stub verifies its writes the same way, and --no-verify skips it.
blank drive; lying "$work/drive" 1500 1 "$work/sfx/disk.exe" --drive "$work/drive" --yes
stderr_has "1 of 2880 sectors differs from it, sector 1500 (cylinder 41, head 1, sector 7)."
stderr_lacks "Image Writting Completed"
blank drive; lying "$work/drive" 1500 0 "$work/sfx/disk.exe" --drive "$work/drive" --yes --no-verify
stderr_has "Done!: Image Writting Completed"
differs_only_at "$work/drive" "$work/disk.img" 1500
blank drive; expect 0 "$work/sfx/disk.exe" --drive "$work/drive" --yes
same "$work/disk.img" "$work/drive"
stdout_has "SHA-256: $(sha256 "$work/disk.img")"

expect 2 "$CLI" read --no-verify "$work/x.img"; stderr_has "--no-verify belongs to the write command"
absent "$work/x.img"

finish
