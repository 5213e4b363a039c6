#!/bin/sh
# Makes the fuzzers' seed images into DIR/image_check/ and DIR/embedded_image/
# with the system's bzip2: compressed images of whole disks, a plain bzip2
# stream, short and cut-off ones, and self-extracting images around a small
# stand-in stub.  Each fuzzer starts from these and mutates them.
# Maps for the map reader go to DIR/map_file/, and disks for the FAT12
# reader to DIR/fat12_volume/ (see the end).
# Usage: make_seeds.sh DIR BAD_DRIVE_LIBRARY
set -eu
out=${1:?usage: make_seeds.sh DIR BAD_DRIVE_LIBRARY}
bad_drive=${2:?usage: make_seeds.sh DIR BAD_DRIVE_LIBRARY}
rm -rf "$out"
mkdir -p "$out/image_check" "$out/embedded_image"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 1474560 /dev/zero >"$work/zeros"
yes 'MIRVEL SEED DISK' | head -c 1474560 >"$work/text"
bzip2 -9 -c "$work/zeros" >"$work/zeros.bz2"
bzip2 -9 -c "$work/text" >"$work/text.bz2"
head -c 512 "$work/text" | bzip2 -9 -c >"$work/sector.bz2"

# little_endian32 N: the four bytes of N, least significant first.
little_endian32() {
    printf '%b' "$(printf '\\0%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) \
        $(($1 >> 24 & 255)))"
}

# self_extracting CIM_FILE: a stand-in stub, its last byte again, the
# compressed image and the offset trailer.
self_extracting() {
    stub='#!/bin/sh stand-in stub.'
    printf '%s.' "$stub"
    cat "$1"
    little_endian32 $((${#stub} + 1))
}

for name in zeros text sector; do
    { cat "$work/$name.bz2"; printf CIM; } >"$work/$name.cim"
done
head -c 60 "$work/text.cim" >"$work/cut.cim"; printf CIM >>"$work/cut.cim"

cp "$work/zeros.cim" "$work/text.cim" "$work/sector.cim" "$work/cut.cim" \
    "$work/zeros.bz2" "$out/image_check/"
printf 'not an image' >"$out/image_check/plain"
self_extracting "$work/zeros.cim" >"$out/image_check/zeros.exe"

for name in zeros sector cut; do
    self_extracting "$work/$name.cim" >"$out/embedded_image/$name.exe"
done
printf 'not an image' >"$out/embedded_image/plain"

# Maps: GNU ddrescue's own, made over a 360 KB stand-in drive whose sectors
# fail as the bad-drive library makes them (bad sectors trimmed, left
# non-trimmed and non-scraped, a flaky one retried, a rescue cut short),
# one made by ddrescuelog from a list of sectors, and Mirvel's own text,
# down to one of a 2.88 MB disk whose every sector differs from the next.
maps="$out/map_file"
mkdir -p "$maps"
for tool in ddrescue ddrescuelog; do
    command -v "$tool" >/dev/null || { echo "make_seeds.sh: $tool is missing" >&2; exit 1; }
done
head -c 368640 /dev/urandom >"$work/drive"
# ddrescue_map NAME BAD_SECTORS FLAKY_SECTORS OPTIONS...: ddrescue's map of
# the damaged drive.
ddrescue_map() {
    name=$1 bad=$2 flaky=$3
    shift 3
    LD_PRELOAD="$bad_drive" MIRVEL_BAD_DRIVE="$work/drive" MIRVEL_BAD_SECTORS="$bad" \
        MIRVEL_FLAKY_SECTORS="$flaky" ddrescue -b512 "$@" "$work/drive" "$work/$name.img" \
        "$maps/$name.map" >/dev/null 2>&1 || true
    [ -s "$maps/$name.map" ] || { echo "make_seeds.sh: ddrescue made no map $name" >&2; exit 1; }
}
run=$(seq -s, 40 60)
ddrescue_map trimmed "5,6,300" "" -r0
ddrescue_map nontrimmed "$run,300" "" -r0 -N -n
ddrescue_map nonscraped "$run,300" "" -r0 -n
ddrescue_map retried "5,6" "400:1" -r1
ddrescue_map cut "5" "" -r0 -s 200000
printf '0\n1\n2\n100\n101\n719\n' | ddrescuelog -b512 -s 368640 --create-mapfile=+? - >"$maps/listed.map"

# mirvel_map SECTORS STATE_OF_N: Mirvel's map text of a disk of SECTORS
# sectors whose sector n has the state awk's expression gives.
mirvel_map() {
    awk -v sectors="$1" "function state(n) { return $2 }"'
        BEGIN {
            print "# Mapfile. Created by Mirvel version 1.0.0"
            print "# Command line: mirvel-cli read --rescue disk.img"
            print "# current_pos  current_status  current_pass"
            printf "0x%08X     -               2\n", 512 * 7
            print "#      pos        size  status"
            for (first = 0; first < sectors; first = end) {
                for (end = first + 1; end < sectors && state(end) == state(first); end++) {}
                printf "0x%08X  0x%08X  %s\n", first * 512, (end - first) * 512, state(first)
            }
        }'
}
mirvel_map 2880 '(n < 100 ? "+" : n < 118 ? "*" : n == 500 ? "-" : "?")' >"$maps/mirvel.map"
mirvel_map 1440 '"+"' >"$maps/finished.map"
mirvel_map 5760 '(n % 2 ? "+" : "-")' >"$maps/alternating.map"

# Catalogues of a series: one as mirvel-cli batch writes it (a label that
# needs quoting among them), one torn by a crash, one not ours.
catalogues="$out/catalogue"
mkdir -p "$catalogues"
header='name,number,image,started,finished,drive,format,label,sectors,sectors_bad,sha256,sha1,md5,crc32,duplicate_of,known_as'
hash=$(printf 'disk' | sha256sum | cut -d' ' -f1)
row="disk-0001,1,disk-0001.img,2026-12-18 04:00:00,2026-12-18 04:01:00,/dev/fd0,1.44 MB,GAMES,2880,0,$hash,,,,,"
printf '%s\r\n%s\r\n%s\r\n' "$header" "$row" \
    "disk-0002,2,disk-0002.img,,,/dev/fd0,720 KB,\"A, \"\"B\"\"\",1440,3,$hash,,,,disk-0001," >"$catalogues/written.csv"
printf '%s\r\n%s\r\ndisk-0003,3,disk-00' "$header" "$row" >"$catalogues/torn.csv"
printf 'name,image\r\n' >"$catalogues/other.csv"

# The FAT12 reader's seeds in DIR/fat12_volume/: disks mkfs.fat and mtools
# make, each behind the fuzzer's header (the disk's sectors, then a count
# and the numbers of unreadable sectors, two bytes each, least significant
# first) and cut after the part that holds the file system and the first
# files; the fuzzer fills the rest of the disk with zeros.
fat="$out/fat12_volume"
mkdir -p "$fat"
export MTOOLS_SKIP_CHECK=1
printf 'a letter\n' >"$work/letter"
# fat_disk NAME KB: a disk of that format with a directory, long names and
# a short one, into $work/NAME.
fat_disk() {
    mkfs.fat -C "$work/$1" "$2" >/dev/null
    mmd -i "$work/$1" ::/DOCS ::/DOCS/OLD
    mcopy -i "$work/$1" "$work/letter" "::/DOCS/Letter to Anna.txt"
    mcopy -i "$work/$1" "$work/letter" ::/DOCS/OLD/README.TXT
    mcopy -i "$work/$1" "$work/letter" "::/Caf$(printf '\303\251') au lait.txt"
}
# fat_seed NAME SECTORS [UNREADABLE...]: the seed of disk NAME.
fat_seed() {
    name=$1 sectors=$2
    shift 2
    {
        little_endian32 "$sectors" | head -c 2
        printf '%b' "\\$(printf '%03o' $#)"
        for n in "$@"; do little_endian32 "$n" | head -c 2; done
        head -c $((80 * 512)) "$work/$name"
    } >"$fat/$name${1:+-bad}"
}
for format in "160 320" "720 1440" "1440 2880" "2880 5760"; do
    # shellcheck disable=SC2086 # the two numbers are split on purpose
    set -- $format
    fat_disk "fat$1" "$1"
    fat_seed "fat$1" "$2"
done
fat_seed fat1440 2880 19 1 10
# A tree forty levels deep.
mkfs.fat -C "$work/deep" 1440 >/dev/null
levels="" path=""
for _ in $(seq 40); do path="$path/D"; levels="$levels ::$path"; done
# shellcheck disable=SC2086 # one argument per level
mmd -i "$work/deep" $levels
fat_seed deep 2880
# A loop: /DOCS/OLD (the third entry of /DOCS, in cluster 2) leads back to
# /DOCS.
cp "$work/fat1440" "$work/loop"
printf '\002\000' | dd of="$work/loop" bs=1 seek=$((33 * 512 + 2 * 32 + 26)) conv=notrunc 2>/dev/null
fat_seed loop 2880
