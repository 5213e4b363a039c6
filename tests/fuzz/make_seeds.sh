#!/bin/sh
# Makes the fuzzers' seed images into DIR/image_check/ and DIR/embedded_image/
# with the system's bzip2: compressed images of whole disks, a plain bzip2
# stream, short and cut-off ones, and self-extracting images around a small
# stand-in stub.  Each fuzzer starts from these and mutates them.
# Usage: make_seeds.sh DIR
set -eu
out=${1:?usage: make_seeds.sh DIR}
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
