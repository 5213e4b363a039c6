#!/bin/sh
# Rescues damaged stand-in drives with mirvel-cli as a person would, and
# checks the result with the tools rescuers already use: the image against
# the drive byte for byte, the map with GNU ddrescue's ddrescuelog and
# ddrescue itself, the damaged files against what mtools says each file
# occupies.
# Usage: rescue.sh CLI SFX BAD_DRIVE_LIBRARY SLOW_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../support/slow_drive.sh
. "$(dirname "$0")/../support/slow_drive.sh"
usage="usage: rescue.sh mirvel-cli SFX.exe libmirvel_bad_drive.so libmirvel_slow_drive.so"
CLI=$(absolute "${1:?$usage}")
SFX=$(absolute "${2:?$usage}")
BAD=$(absolute "${3:?$usage}")
SLOW=$(absolute "${4:?$usage}")
for tool in ddrescue ddrescuelog mformat mcopy mshowfat minfo mkfs.fat; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
export MTOOLS_SKIP_CHECK=1

# damaged BAD FLAKY COMMAND...: runs the command on a drive whose sectors
# BAD ("1,2") never read and FLAKY ("7:2") fail their first reads.
damaged() {
    bad=$1 flaky=$2
    shift 2
    LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$bad" \
        MIRVEL_FLAKY_SECTORS="$flaky" "$@"
}
# zeroed FILE SECTOR...: a copy of the drive with those sectors zeros.
zeroed() {
    out=$1; shift
    cp "$drive" "$out"
    for n in "$@"; do
        dd if=/dev/zero of="$out" bs=512 seek="$n" count=1 conv=notrunc 2>/dev/null
    done
}
# written_back IMAGE: what mirvel-cli writes onto a blank drive from IMAGE.
written_back() {
    head -c 1474560 /dev/zero >"$work/back"
    "$CLI" write --drive "$work/back" "$1" >/dev/null 2>&1 || fail "$1 cannot be written back"
}
# bad_list MAP: the map's bad sectors as ddrescuelog lists them, on one line.
bad_list() { ddrescuelog -l- -b512 "$1" | tr '\n' ' '; }
chs() { echo "sector $1 (cylinder $(($1 / 36)), head $(($1 % 36 / 18)), sector $(($1 % 18 + 1)))"; }
minfo_value() { minfo -i "$drive" :: | sed -n "s/^$1: *\([0-9]*\).*/\1/p" | head -n 1; }
# first_sector_of FILE FRAGMENT: the first sector of a file's nth fragment,
# from the clusters mtools gives and the layout minfo gives.
first_sector_of() {
    cluster=$(mshowfat -i "$drive" "::$1" | grep -o '<[0-9]*' | sed -n "$2s/<//p")
    echo $((data_start + (cluster - 2) * cluster_size))
}

# A disk as mtools makes one: a directory, a long name, and a file in two
# fragments (written after a file before it was deleted).
drive="$work/drive"
mformat -i "$drive" -C -f 1440 :: || fail "mformat failed"
mmd -i "$drive" ::/DOCS
awk 'BEGIN { for (i = 0; i < 300; i++) print "Dear Anna, line " i }' >"$work/letter.txt"
head -c 5000 /dev/urandom >"$work/a.bin"
head -c 3000 /dev/urandom >"$work/b.bin"
head -c 4000 /dev/urandom >"$work/c.bin"
head -c 9000 /dev/urandom >"$work/frag.bin"
mcopy -i "$drive" "$work/letter.txt" "::/DOCS/Letter to Anna.txt"
mcopy -i "$drive" "$work/a.bin" "$work/b.bin" "$work/c.bin" ::/
mdel -i "$drive" ::/b.bin
mcopy -i "$drive" "$work/frag.bin" "::/Fragmented file.bin"
# Fill the free space so that every sector tells itself apart.
head -c 1400000 /dev/urandom >"$work/filler.bin"
mcopy -i "$drive" "$work/filler.bin" ::/FILLER.BIN
reserved=$(minfo_value "reserved (boot) sectors")
fats=$(minfo_value "fats")
per_fat=$(minfo_value "sectors per fat")
root_slots=$(minfo_value "max available root directory slots")
cluster_size=$(minfo_value "cluster size")
data_start=$((reserved + fats * per_fat + root_slots * 32 / 512))
letter=$(first_sector_of "/DOCS/Letter to Anna.txt" 1)
frag2=$(first_sector_of "/Fragmented file.bin" 2)
fat1=$((reserved + 1))
always="$letter,$frag2,$fat1"
flaky_retry=2000    # fails the track, the sector on its own, then reads
flaky_scrape=2500   # fails only with its track
flaky="$flaky_retry:2,$flaky_scrape:1"
[ "$letter" -gt "$data_start" ] && [ "$frag2" -gt "$letter" ] || fail "fixture layout: $letter $frag2"

# 1. A good disk: every sector, exit 0, a finished map ddrescuelog agrees with.
expect 0 "$CLI" read --rescue --drive "$drive" "$work/good.img"
same "$drive" "$work/good.img"
stdout_has "SHA-256: $(sha256sum <"$drive" | cut -d' ' -f1)"
stdout_has "Rescued 2,880 of 2,880 sectors"
stdout_has "Every sector was read."
ddrescuelog -t "$work/good.img.map" >"$work/summary" 2>&1 || fail "ddrescuelog refuses the map"
grep -q "rescued: *1474 kB.*(100%)" "$work/summary" || fail "ddrescuelog: $(cat "$work/summary")"
grep -q "current status: finished" "$work/summary" || fail "the map is not finished"
grep -qF "# Command line: " "$work/good.img.map" || fail "the map has no command line"
grep -qF "read --rescue --drive" "$work/good.img.map" || fail "the command line is not the one given"

# 2. A damaged disk: the good sectors exact, the flaky ones recovered, the
# bad ones zeros, exit 4, and the report names them and the files they hit.
expect 4 damaged "$always" "$flaky" "$CLI" read --rescue --drive "$drive" "$work/bad.img"
zeroed "$work/expected" "$fat1" "$letter" "$frag2"
same "$work/expected" "$work/bad.img"
stdout_has "SHA-256 of the image, unread sectors as zeros: $(sha256sum <"$work/bad.img" | cut -d' ' -f1)"
[ "$(bad_list "$work/bad.img.map")" = "$fat1 $letter $frag2 " ] ||
    fail "ddrescuelog lists '$(bad_list "$work/bad.img.map")', wanted '$fat1 $letter $frag2 '"
stdout_has "Rescued 2,877 of 2,880 sectors"
for n in "$fat1" "$letter" "$frag2"; do stdout_has "  $(chs "$n")"; done
stdout_has "damaged file /DOCS/Letter to Anna.txt (1 of"
stdout_has "damaged file /Fragmented file.bin (1 of"
stdout_has "FAT copy 1: hit, read through the other copy"
stdout_has "FAT copy 2: readable"
stdout_has "root directory: readable"
stdout_has "boot sector: readable"
grep -qF "/a.bin" "$work/out" && fail "an undamaged file is named damaged"
grep -q "^Rescuing \[track by track, sector" "$work/out" || fail "no plain progress lines"
grep -q "^Rescuing \[retry 1 of 3" "$work/out" || fail "no retry pass in the progress"

# mirvel-cli files: the listing marks the damaged files from the map.
expect 0 "$CLI" files "$work/bad.img"
grep -q "  /DOCS/Letter to Anna.txt  DAMAGED$" "$work/out" || fail "files: letter not damaged: $(cat "$work/out")"
grep -q "  /Fragmented file.bin  DAMAGED$" "$work/out" || fail "files: fragment not damaged"
grep -q " 9000  /Fragmented file.bin" "$work/out" || fail "files: size of the fragmented file"
grep -q "<DIR>  /DOCS$" "$work/out" || fail "files: the directory"
grep -q " 5000  /a.bin$" "$work/out" || fail "files: a.bin undamaged with its size"
expect 0 "$CLI" files "$work/good.img"
grep -q DAMAGED "$work/out" && fail "files: damage without a map"
stdout_has "$(mdir -i "$drive" ::/DOCS | grep -o '20[0-9][0-9]-[0-9-]*' | head -n 1)"

# Where both FAT copies are hit, the files whose chains run through the
# lost part are named; a file of one cluster needs no chain.
expect 4 damaged "$reserved,$((reserved + per_fat))" "" "$CLI" read --rescue --retries 0 --drive "$drive" "$work/fats.img"
stdout_has "FAT copy 1: hit"
stdout_has "FAT copy 2: hit"
stdout_has "FAT sectors unreadable in every copy: 1"
stdout_has "damaged file /DOCS/Letter to Anna.txt (its place in the FAT is lost)"
stdout_has "damaged file /a.bin (its place in the FAT is lost)"

# 3. Mirvel resumes its own map on another drive; sectors already rescued
# are never read again: the second drive holds other data there.
cp "$work/bad.img" "$work/resume.img"
cp "$work/bad.img.map" "$work/resume.img.map"
head -c 1474560 /dev/urandom >"$work/other"
for n in "$fat1" "$letter" "$frag2"; do
    dd if="$drive" of="$work/other" bs=512 skip="$n" seek="$n" count=1 conv=notrunc 2>/dev/null
done
expect 0 "$CLI" read --rescue --drive "$work/other" "$work/resume.img"
same "$drive" "$work/resume.img"
[ -z "$(bad_list "$work/resume.img.map")" ] || fail "the resumed map still lists bad sectors"

# 4. GNU ddrescue continues Mirvel's map.
cp "$work/bad.img" "$work/dd.img"
cp "$work/bad.img.map" "$work/dd.map"
ddrescue -b512 -r1 "$drive" "$work/dd.img" "$work/dd.map" >/dev/null 2>&1 || fail "ddrescue refuses Mirvel's map"
same "$drive" "$work/dd.img"

# 5. Mirvel continues a map that ddrescue wrote over the damaged drive.
damaged "$always" "" ddrescue -b512 -r0 "$drive" "$work/fromdd.img" "$work/fromdd.map" >/dev/null 2>&1
[ "$(bad_list "$work/fromdd.map")" = "$fat1 $letter $frag2 " ] || fail "ddrescue's map: $(bad_list "$work/fromdd.map")"
expect 4 damaged "$fat1" "" "$CLI" read --rescue --retries 1 --map "$work/fromdd.map" --drive "$drive" "$work/fromdd.img"
zeroed "$work/expected" "$fat1"
same "$work/expected" "$work/fromdd.img"
[ "$(bad_list "$work/fromdd.map")" = "$fat1 " ] || fail "continued map: $(bad_list "$work/fromdd.map")"
stdout_has "Rescued 2,879 of 2,880"

# 6. Compressed and self-extracting images: a damaged rescue, then a resume.
mkdir "$work/sfx"
cp "$SFX" "$work/sfx/SFX.exe"
for kind in cim exe; do
    image="$work/sfx/disk.$kind"
    (cd "$work/sfx" && expect 4 damaged "$always" "" "$CLI" read --rescue --retries 0 --drive "$drive" "disk.$kind")
    [ -f "$image" ] || fail "no $kind image"
    absent "$image.part"
    [ "$(bad_list "$image.map")" = "$fat1 $letter $frag2 " ] || fail "$kind map: $(bad_list "$image.map")"
    written_back "$image"
    zeroed "$work/expected" "$fat1" "$letter" "$frag2"
    same "$work/expected" "$work/back"
    expect 0 "$CLI" files "$image"
    grep -q "Letter to Anna.txt  DAMAGED" "$work/out" || fail "files of $kind: letter not damaged"
    (cd "$work/sfx" && expect 0 "$CLI" read --rescue --drive "$drive" "disk.$kind")
    written_back "$image"
    same "$drive" "$work/back"
    absent "$image.part"
done

# 7. Maps and images that do not fit are refused before the drive is
# touched (the drive here does not exist), and nothing is changed.
nodrive="$work/no-such-drive"
cp "$work/bad.img" "$work/keep.img"
printf '# Mapfile\n0x0 ? 1\n0x0 0x2D0200 ?\n' >"$work/odd.map"
expect 1 "$CLI" read --rescue --map "$work/odd.map" --drive "$nodrive" "$work/keep.img"
stderr_has "describes a disk of no format Mirvel knows"
printf '# Mapfile\n0x0 ? 1\n0x0 0x2D0000 +\n' >"$work/big.map"
expect 1 "$CLI" read --rescue --map "$work/big.map" --drive "$nodrive" "$work/keep.img"
stderr_has "keep.img is 1474560 bytes long, shorter than the disk of 2949120 bytes"
printf 'not a map\n' >"$work/junk.map"
expect 1 "$CLI" read --rescue --map "$work/junk.map" --drive "$nodrive" "$work/keep.img"
stderr_has "is not a ddrescue map: line 1"
expect 1 "$CLI" read --rescue --map "$work/bad.img.map" --drive "$nodrive" "$work/missing.img"
stderr_has "missing.img is missing"
head -c 1000 /dev/zero >"$work/short.img"
expect 1 "$CLI" read --rescue --map "$work/bad.img.map" --drive "$nodrive" "$work/short.img"
stderr_has "short.img is 1000 bytes long, shorter than the disk of 1474560 bytes"
expect 1 "$CLI" read --rescue --map "$work/keep.img" --drive "$nodrive" "$work/keep.img"
stderr_has "cannot be the image itself"
expect 1 "$CLI" read --rescue --drive "$nodrive" "$work/keep.img"
stderr_has "already exists and there is no map"
same "$work/bad.img" "$work/keep.img"
absent "$work/keep.img.map"
grep -q "Reseting Drive" "$work/out" && fail "the drive was reset for a refused rescue"

# 8. A drive that cannot be reached, and one whose every sector fails:
# exit 1, no image, no map.
expect 1 "$CLI" read --rescue --drive "$nodrive" "$work/none.img"
stderr_has "Nothing was read from $nodrive; no image or map was made"
absent "$work/none.img"
absent "$work/none.img.map"
expect 1 env LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$(seq -s, 0 2879)" \
    "$CLI" read --rescue --retries 0 --drive "$drive" "$work/none.img"
stderr_has "No sector of the disk could be read"
absent "$work/none.img"
absent "$work/none.img.map"

# 9. Ctrl-C keeps image and map consistent (exit 130); the next run resumes.
LD_PRELOAD="$BAD:$SLOW" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$always" \
    MIRVEL_SLOW_DRIVE="$drive" MIRVEL_SLOW_DRIVE_MS=1 MIRVEL_SLOW_DRIVE_MARK="$work/int.started" \
    "$CLI" read --rescue --drive "$drive" "$work/int.img" >"$work/int.out" 2>"$work/int.err" &
pid=$!
started int
sleep 0.5
kill -INT "$pid"
finished "cancelled rescue" "$pid" 130
grep -qF "Operation Cancelled." "$work/int.err" || fail "no cancel message: $(cat "$work/int.err")"
rescued=$(ddrescuelog -l+ -b512 "$work/int.img.map" | wc -l)
[ "$rescued" -gt 0 ] && [ "$rescued" -lt 2880 ] || fail "the cancelled map holds $rescued sectors"
for n in $(ddrescuelog -l+ -b512 "$work/int.img.map"); do
    cmp -s -i "$((n * 512)):$((n * 512))" -n 512 "$drive" "$work/int.img" || { fail "sector $n differs after cancel"; break; }
done
expect 0 "$CLI" read --rescue --drive "$drive" "$work/int.img"
same "$drive" "$work/int.img"

# 10. The file system: a boot sector and a root directory that are hit,
# on a disk made by mkfs.fat.
fresh="$work/mkfs"
mkfs.fat -C "$fresh" 1440 >/dev/null
mcopy -i "$fresh" "$work/a.bin" ::/A.BIN
drive="$fresh"
root=$(($(minfo_value "reserved (boot) sectors") + $(minfo_value fats) * $(minfo_value "sectors per fat")))
expect 4 damaged "0,$root" "" "$CLI" read --rescue --retries 0 --drive "$fresh" "$work/mkfs.img"
stdout_has "boot sector: hit, the standard layout of this disk size is assumed"
stdout_has "root directory: hit"

# 10b. Other formats: the disk's own geometry sizes the image and the map
# and names the sectors, and a map of one format does not resume onto a
# disk of another.
for format in "720 9" "2880 36"; do
    # shellcheck disable=SC2086 # the two numbers are split on purpose
    set -- $format
    kb=$1 spt=$2
    drive="$work/drive-$kb"
    mformat -i "$drive" -C -f "$kb" :: || fail "mformat -f $kb failed"
    mcopy -i "$drive" "$work/letter.txt" ::/LETTER.TXT
    hit=$((5 * 2 * spt + spt + 2))
    expect 4 damaged "$hit" "" "$CLI" read --rescue --retries 1 --drive "$drive" "$work/f$kb.img"
    zeroed "$work/expected" "$hit"
    same "$work/expected" "$work/f$kb.img"
    stdout_has "  sector $hit (cylinder 5, head 1, sector 3)"
    [ "$(bad_list "$work/f$kb.img.map")" = "$hit " ] || fail "$kb KB map: bad '$(bad_list "$work/f$kb.img.map")'"
    covered=0
    for size in $(awk '!/^#/ && NF == 3 && $2 ~ /^0x/ { print $2 }' "$work/f$kb.img.map"); do
        covered=$((covered + size))
    done
    [ "$covered" = $((kb * 1024)) ] || fail "$kb KB map covers $covered bytes"
    expect 0 "$CLI" read --rescue --drive "$drive" "$work/f$kb.img"
    same "$drive" "$work/f$kb.img"
done
cp "$work/f720.img" "$work/cross.img"
cp "$work/f720.img.map" "$work/cross.img.map"
sed -i 's/^\(0x[0-9A-Fa-f]*  *0x[0-9A-Fa-f]*  *\)+/\1?/' "$work/cross.img.map"
expect 1 "$CLI" read --rescue --drive "$work/drive-2880" "$work/cross.img"
stderr_has "is of a disk of 720 KB, 3.5-inch double density, but the disk in the drive is 2.88 MB"
same "$work/f720.img" "$work/cross.img"

# 11. Usage errors.
for args in "read --retries 2 x.img" "read --rescue --retries x x.img" "read --rescue --retries 1001 x.img" \
    "write --rescue x.img" "read --map m x.img" "files --drive d x.img" "read --rescue --map"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    expect 2 "$CLI" $args
done
expect 1 "$CLI" files "$work/short.img"
stderr_has "short.img is 1000 bytes long, which is no disk's size"
expect 1 "$CLI" files "$work/good.img.map"
head -c 1474560 /dev/urandom >"$work/random.img"
expect 1 "$CLI" files "$work/random.img"
stderr_has "random.img holds no FAT12 file system: its boot sector describes none"
expect 1 "$CLI" files --map "$work/nothing.map" "$work/bad.img"
stderr_has "there is no map"

# 12. A rescue into a place where nothing can be saved says why before the
# drive is read at all: a failing disk is not worn for nothing.
printf 'a file' >"$work/a-file"
# refused_before_the_drive IMAGE REASON: the rescue refuses IMAGE for REASON
# and the drive is never read.
refused_before_the_drive() {
    rm -f "$work/touched"
    expect 1 env LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$drive" MIRVEL_SLOW_DRIVE_MARK="$work/touched" \
        "$CLI" read --rescue --drive "$drive" "$1"
    stderr_has "nothing can be saved there: $1.map: $2."
    absent "$work/touched"
}
refused_before_the_drive "$work/no-such-dir/r.img" "No such file or directory"
refused_before_the_drive "$work/a-file/r.img" "Not a directory"
if [ "$(id -u)" != 0 ]; then
    mkdir "$work/read-only" && chmod 555 "$work/read-only"
    refused_before_the_drive "$work/read-only/r.img" "Permission denied"
fi

finish
