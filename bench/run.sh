#!/bin/sh
# Measures mirvel-cli against the standard tools doing the same work, side
# by side in one run, on a virtual drive (a regular file) in a temporary
# directory:
#   read to .img      mirvel-cli read        vs  dd bs=512
#   read to .cim      mirvel-cli read        vs  dd bs=512 | bzip2 -9
#   write of a .cim   mirvel-cli write       vs  bzip2 -dc | dd bs=512 conv=fsync
#                     (--no-verify: dd does not read the disk back either)
# Each pair runs RUNS times (default 5) in turn; the best wall-clock time and
# the largest peak memory (maximum resident set size from /usr/bin/time -v;
# for a pipeline, that of its largest process) are reported, with the ratio
# mirvel / reference.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}/bin" && pwd)
runs=${RUNS:-5}
for tool in /usr/bin/time dd bzip2 "$bin/mirvel-cli"; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work"

# A disk as real ones are: a third binary, a third text, a third empty.
{
    head -c 491520 /dev/urandom
    seq 1 200000 | head -c 491520
    head -c 491520 /dev/zero
} >drive
{ bzip2 -9 -c drive; printf CIM; } >disk.cim
bzip2 -9 -c drive >disk.bz2

# measure NAME COMMAND...: appends "NAME SECONDS KILOBYTES" to results.
measure() {
    name=$1; shift
    start=$(date +%s%N)
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    kilobytes=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    echo "$name $(( (end - start) / 1000 )) $kilobytes" >>results
}

: >results
i=0
while [ "$i" -lt "$runs" ]; do
    measure mirvel-read-img "$bin/mirvel-cli" read --drive drive m.img
    measure dd-read-img dd if=drive of=d.img bs=512 status=none
    measure mirvel-read-cim "$bin/mirvel-cli" read --drive drive m.cim
    measure dd-bzip2-read-cim sh -c 'dd if=drive bs=512 status=none | bzip2 -9 >d.bz2'
    cp drive target
    measure mirvel-write-cim "$bin/mirvel-cli" write --no-verify --drive target disk.cim
    cp drive target
    measure bzip2-dd-write-cim sh -c 'bzip2 -dc disk.bz2 | dd of=target bs=512 conv=notrunc,fsync status=none'
    i=$((i + 1))
done
cmp -s drive m.img && cmp -s disk.cim m.cim && cmp -s drive target ||
    { echo "bench: a result differs from the drive" >&2; exit 1; }

best() { awk -v n="$1" '$1 == n { if (t == "" || $2 < t) t = $2 } END { print t }' results; }
peak() { awk -v n="$1" '$1 == n { if ($3 > m) m = $3 } END { print m }' results; }
row() {
    awk -v what="$1" -v mt="$(best "$2")" -v rt="$(best "$3")" \
        -v mm="$(peak "$2")" -v rm="$(peak "$3")" -v ref="$4" 'BEGIN {
        printf "%-16s %8.1f ms %8.1f ms %6.2f   %7.1f MB %7.1f MB %6.2f   %s\n",
               what, mt / 1000, rt / 1000, mt / rt, mm / 1024, rm / 1024, mm / rm, ref }'
}

echo "Best of $runs runs; drive: 1,474,560 bytes (1/3 random, 1/3 text, 1/3 zeros)"
printf "%-16s %11s %11s %6s   %10s %10s %6s   %s\n" \
    case mirvel reference ratio "mirvel mem" "ref mem" ratio reference
row "read to .img" mirvel-read-img dd-read-img "dd bs=512"
row "read to .cim" mirvel-read-cim dd-bzip2-read-cim "dd bs=512 | bzip2 -9"
row "write a .cim" mirvel-write-cim bzip2-dd-write-cim "bzip2 -dc | dd bs=512 conv=fsync"
