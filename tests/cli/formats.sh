#!/bin/sh
# Every PC floppy format Mirvel knows, from outside: a stand-in drive of
# each format's size is read to .img, .cim and .exe and written back byte
# for byte; disks made by mformat and mkfs.fat are read with their boot
# sectors cross-checked; images that do not fit the disk in the drive are
# refused before its first sector.
# Usage: formats.sh CLI SFX
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
CLI=${1:?usage: formats.sh path/to/mirvel-cli path/to/SFX.exe}
SFX=${2:?usage: formats.sh path/to/mirvel-cli path/to/SFX.exe}
CLI=$(absolute "$CLI")
SFX=$(absolute "$SFX")

# in_dir DIR COMMAND...: runs the command with DIR as its current directory.
in_dir() { (cd "$1" && shift && "$@"); }
mkdir "$work/sfx"
cp "$SFX" "$work/sfx/SFX.exe"

# One format a line: name, bytes, kilobytes, description.  (A file, not a
# pipe, feeds the loop, so that its failures count.)
cat >"$work/formats" <<'EOF'
160k 163840 160 160 KB, 5.25-inch single-sided double density
180k 184320 180 180 KB, 5.25-inch single-sided double density
320k 327680 320 320 KB, 5.25-inch double density
360k 368640 360 360 KB, 5.25-inch double density
720k 737280 720 720 KB, 3.5-inch double density
1200k 1228800 1200 1.2 MB, 5.25-inch high density
1440k 1474560 1440 1.44 MB, 3.5-inch high density
dmf 1720320 1680 DMF 1.68 MB, 3.5-inch high density, 21 sectors a track
2880k 2949120 2880 2.88 MB, 3.5-inch extra density
EOF

# zeros BYTES NAME: a blank disk of that size.
zeros() { head -c "$1" /dev/zero >"$work/$2"; }

while read -r name bytes kb description; do
    drive="$work/drive-$name"
    head -c "$bytes" /dev/urandom >"$drive"
    # Reading: every kind of image, the format named, the progress to 100%.
    expect 0 "$CLI" read --drive "$drive" "$work/$name.img"; same "$drive" "$work/$name.img"
    stdout_has "Reading Floppy [$(printf '%4d' "$kb") KB 100%]"
    stderr_has "Done: Image creation successful."
    stderr_has "$description"
    expect 0 "$CLI" read --drive "$drive" "$work/$name.cim"
    { bzip2 -9 -c "$drive"; printf CIM; } >"$work/ref-$name.cim"; same "$work/ref-$name.cim" "$work/$name.cim"
    expect 0 in_dir "$work/sfx" "$CLI" read --drive "$drive" "$name.exe"
    # Writing each back onto a blank disk of the same format.
    for kind in img cim; do
        zeros "$bytes" back; expect 0 "$CLI" write --drive "$work/back" "$work/$name.$kind"
        same "$drive" "$work/back"
        stdout_has "Writing Floppy [$(printf '%4d' "$kb") KB 100%]"
    done
    zeros "$bytes" back; expect 0 "$work/sfx/$name.exe" --drive "$work/back" --yes
    same "$drive" "$work/back"
    expect 0 "$work/sfx/$name.exe" --extract "$work/extracted-$name.img"
    same "$drive" "$work/extracted-$name.img"
done <"$work/formats"

# A file whose size is no format's is refused, its size named, no image made.
head -c 1000000 /dev/urandom >"$work/odd-drive"
expect 1 "$CLI" read --drive "$work/odd-drive" "$work/odd.img"
stderr_has "1,000,000 bytes"
stderr_has "none of the formats Mirvel reads and writes"
absent "$work/odd.img"
grep -qF "Image creation successful" "$work/err" && fail "an unknown size was read as a disk"

# Disks made by mformat and mkfs.fat: a real boot sector that agrees with
# the drive gives no remark.
mformat -C -f 720 -i "$work/mf-720.img" ::
mformat -C -t 80 -h 2 -s 21 -i "$work/mf-dmf.img" ::
mformat -C -f 2880 -i "$work/mf-2880.img" ::
mformat -C -f 360 -i "$work/mf-360.img" ::
mkfs.fat -C "$work/fat-1200.img" 1200 >/dev/null
mkfs.fat -C "$work/fat-1440.img" 1440 >/dev/null
for made in mf-720 mf-dmf mf-2880 mf-360 fat-1200 fat-1440; do
    expect 0 "$CLI" read --drive "$work/$made.img" "$work/read-$made.img"
    same "$work/$made.img" "$work/read-$made.img"
    stderr_lacks "boot sector"
done
stderr_has "1.44 MB, 3.5-inch high density"

# A boot sector that lies: a 720 KB boot sector on a 1.44 MB drive.  The
# drive is trusted, the disagreement said, the whole disk read.
{ head -c 512 "$work/mf-720.img"; head -c $((1474560 - 512)) /dev/urandom; } >"$work/liar"
expect 0 "$CLI" read --drive "$work/liar" "$work/liar.img"; same "$work/liar" "$work/liar.img"
stderr_has "The disk's boot sector describes 720 KB, 3.5-inch double density, but the drive holds 1.44 MB, 3.5-inch high density"

# Images of a known format refused on a disk of another: the drive stays
# as it was, both formats named, and formatting left to other tools.
head -c 1474560 /dev/urandom >"$work/hd-disk"; cp "$work/hd-disk" "$work/hd-before"
for image in 720k.img 720k.cim dmf.img 2880k.cim; do
    expect 1 "$CLI" write --drive "$work/hd-disk" "$work/$image"
    same "$work/hd-before" "$work/hd-disk"
    stderr_has "1.44 MB, 3.5-inch high density"
    stderr_has "formatting"
done
expect 1 "$CLI" write --drive "$work/hd-disk" "$work/720k.img"
stderr_has "720 KB, 3.5-inch double density"
zeros 737280 dd-disk; zeros 737280 dd-before
expect 1 "$CLI" write --drive "$work/dd-disk" "$work/1440k.cim"; same "$work/dd-before" "$work/dd-disk"
stderr_has "1.44 MB, 3.5-inch high density"; stderr_has "720 KB, 3.5-inch double density"
expect 1 "$work/sfx/2880k.exe" --drive "$work/dd-disk" --yes; same "$work/dd-before" "$work/dd-disk"
stderr_has "2.88 MB, 3.5-inch extra density"

# An image of no known size: shorter than the disk is refused with its
# size; longer has the disk's worth written and says how much that is.
head -c 700000 /dev/urandom >"$work/short-for-720.img"
expect 1 "$CLI" write --drive "$work/dd-disk" "$work/short-for-720.img"; same "$work/dd-before" "$work/dd-disk"
stderr_has "Invalide Image: Invalid Image File Please Make sure file is valid!!!"
stderr_has "700,000 bytes"
head -c 800000 /dev/urandom >"$work/long-for-720.img"
expect 0 "$CLI" write --drive "$work/dd-disk" "$work/long-for-720.img"
head -c 737280 "$work/long-for-720.img" | cmp -s - "$work/dd-disk" || fail "the first 720 KB were not written"
stderr_has "1440 sectors (737,280 bytes)"
{ bzip2 -9 -c "$work/long-for-720.img"; printf CIM; } >"$work/long-for-720.cim"
zeros 737280 dd-disk
expect 0 "$CLI" write --drive "$work/dd-disk" "$work/long-for-720.cim"
head -c 737280 "$work/long-for-720.img" | cmp -s - "$work/dd-disk" || fail "the first 720 KB were not unpacked and written"
stderr_has "1440 sectors (737,280 bytes)"

finish
