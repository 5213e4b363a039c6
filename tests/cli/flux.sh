#!/bin/sh
# Flux images (.scp) as drives, through mirvel-cli as a person runs it:
# every format found from the flux and read exact, by a drive off speed and
# with jitter; a worn disk of several revolutions rescued, each damaged
# sector kept or not and reported with its cause, the map checked with GNU
# ddrescuelog, the damaged files against what mtools says each occupies;
# and .scp files an attacker would make.  The flux is made by make_flux
# (tests/support/flux_disk.h), with the faults it is told.
# Usage: flux.sh CLI MAKE_FLUX
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
usage="usage: flux.sh mirvel-cli make_flux"
CLI=$(absolute "${1:?$usage}")
MAKE_FLUX=$(absolute "${2:?$usage}")
for tool in ddrescuelog mcopy mshowfat minfo mkfs.fat; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
export MTOOLS_SKIP_CHECK=1

# not_crashed: the last command ended by itself, with a status of its own.
not_crashed() { [ "$got" -lt 128 ] || fail "mirvel-cli was killed by a signal ($got): $*"; }
run() { "$@" >"$work/out" 2>"$work/err"; got=$?; not_crashed "$@"; }
output_has() { cat "$work/out" "$work/err" | grep -qF -- "$1" || fail "the output lacks '$1'"; }
bad_list() { ddrescuelog -l- -b512 "$1" | tr '\n' ' '; }
chs() { echo "sector $1 (cylinder $(($1 / 36)), head $(($1 % 36 / 18)), sector $(($1 % 18 + 1)))"; }

# 1. Every format, clean, one revolution, by a drive 3 % fast or slow with
# 40 ns of jitter: the format named, the image exact.
while read -r kb bytes speed name; do
    head -c "$bytes" /dev/urandom >"$work/$kb.img"
    "$MAKE_FLUX" "$work/$kb.img" "$work/$kb.scp" --speed-up "$speed" --jitter 40 ||
        fail "make_flux $kb"
    expect 0 "$CLI" read --drive "$work/$kb.scp" "$work/$kb.back"
    same "$work/$kb.img" "$work/$kb.back"
    output_has "The disk: $name"
    output_has "SHA-256: $(sha256sum <"$work/$kb.img" | cut -d' ' -f1)"
done <<'FORMATS'
160 163840 0.03 160 KB, 5.25-inch single-sided double density
180 184320 -0.03 180 KB, 5.25-inch single-sided double density
320 327680 0.03 320 KB, 5.25-inch double density
360 368640 -0.03 360 KB, 5.25-inch double density
720 737280 0.03 720 KB, 3.5-inch double density
1200 1228800 -0.03 1.2 MB, 5.25-inch high density
1440 1474560 0.03 1.44 MB, 3.5-inch high density
1680 1720320 -0.03 DMF 1.68 MB, 3.5-inch high density, 21 sectors a track
2880 2949120 0.03 2.88 MB, 3.5-inch extra density
FORMATS

# A 360 KB disk read in a 1.2 MB drive: 300 kbit/s at 360 rpm.
"$MAKE_FLUX" "$work/360.img" "$work/360-hd.scp" --rate 300 --rpm 360 --jitter 30 || fail "make_flux 300"
expect 0 "$CLI" read --drive "$work/360-hd.scp" "$work/360-hd.back"
same "$work/360.img" "$work/360-hd.back"
# A flux image is told by its content too, whatever its name.
cp "$work/720.scp" "$work/capture.flux"
expect 0 "$CLI" read --drive "$work/capture.flux" "$work/capture.img"
same "$work/720.img" "$work/capture.img"
# Any image kind from the flux: a compressed one holds the same disk.
expect 0 "$CLI" read --drive "$work/720.scp" "$work/720.cim"
expect 0 "$CLI" hash "$work/720.cim"
output_has "$(sha256sum <"$work/720.img" | cut -d' ' -f1)"

# 2. A worn 1.44 MB disk of three revolutions, as mkfs.fat and mtools make
# it: a sector changed on one revolution (recovered), one changed on every
# revolution (a CRC error, its bytes kept), one never found, one with weak
# bits on every revolution (recovered by the vote).
disk="$work/fat.img"
mkfs.fat -C "$disk" 1440 >/dev/null || fail "mkfs.fat failed"
awk 'BEGIN { for (i = 0; i < 900; i++) print "Dear Anna, line " i }' >"$work/letter.txt"
head -c 20000 /dev/urandom >"$work/photo.bin"
mcopy -i "$disk" "$work/letter.txt" ::LETTER.TXT && mcopy -i "$disk" "$work/photo.bin" ::PHOTO.BIN ||
    fail "mcopy failed"
data_start=$(($(minfo -i "$disk" :: | sed -n 's/^reserved sectors: *\([0-9]*\).*/\1/p' | head -n 1) +
    2 * $(minfo -i "$disk" :: | sed -n 's/^sectors per fat: *\([0-9]*\).*/\1/p' | head -n 1) + 14))
first_of() { echo $((data_start + $(mshowfat -i "$disk" "::$1" | grep -o '<[0-9]*' | head -n 1 | tr -d '<') - 2)); }
letter=$(first_of LETTER.TXT)
photo=$(first_of PHOTO.BIN)
once=$((letter + 3)) crc=$((letter + 5)) gone=$((photo + 2)) weak=$((photo + 7))
"$MAKE_FLUX" "$disk" "$work/worn.scp" --revolutions 3 --jitter 30 --speed-up 0.01 \
    --changed "$once:1" --changed "$crc" --missing "$gone" --weak "$weak" || fail "make_flux worn"

# The CRC error's bytes as the flux holds them: byte 100 of the sector
# inverted (tests/support/flux_disk.h); the missing sector zeros.
cp "$disk" "$work/expected"
byte=$(od -An -tu1 -j $((crc * 512 + 100)) -N1 "$disk" | tr -d ' ')
printf "\\$(printf %o $((255 - byte)))" |
    dd of="$work/expected" bs=1 seek=$((crc * 512 + 100)) conv=notrunc 2>/dev/null
dd if=/dev/zero of="$work/expected" bs=512 seek="$gone" count=1 conv=notrunc 2>/dev/null

expect 4 "$CLI" read --rescue --drive "$work/worn.scp" "$work/worn.img"
same "$work/expected" "$work/worn.img"
[ "$(bad_list "$work/worn.img.map")" = "$crc $gone " ] ||
    fail "ddrescuelog lists '$(bad_list "$work/worn.img.map")', wanted '$crc $gone '"
stdout_has "Rescued 2,878 of 2,880 sectors"
stdout_has "  $(chs "$crc"): CRC error: bytes kept from 3 revolutions"
stdout_has "  $(chs "$gone"): not found"
stdout_has "Notes on sectors read:"
stdout_has "  $(chs "$weak"): CRC error on every revolution, recovered by a vote over 3 revolutions"
stdout_has "damaged file /LETTER.TXT (1 of"
stdout_has "damaged file /PHOTO.BIN (1 of"
stdout_has "SHA-256 of the image, unread sectors as zeros or their best bytes: $(sha256sum <"$work/worn.img" | cut -d' ' -f1)"
grep -qF "$(chs "$once")" "$work/out" && fail "the sector recovered on another revolution is reported"
expect 0 "$CLI" files "$work/worn.img"
grep -q "  /LETTER.TXT  DAMAGED$" "$work/out" || fail "files: the letter is not damaged: $(cat "$work/out")"
grep -q "  /PHOTO.BIN  DAMAGED$" "$work/out" || fail "files: the photo is not damaged"

# --zero-bad: ddrescue's convention, zeros for the CRC error too.
dd if=/dev/zero of="$work/expected" bs=512 seek="$crc" count=1 conv=notrunc 2>/dev/null
expect 4 "$CLI" read --rescue --zero-bad --drive "$work/worn.scp" "$work/zeroed.img"
same "$work/expected" "$work/zeroed.img"
stdout_has "  $(chs "$crc"): CRC error on every revolution (3 revolutions)"
stdout_has "SHA-256 of the image, unread sectors as zeros: "
expect 2 "$CLI" read --zero-bad --drive "$work/worn.scp" "$work/no.img"
stderr_has "--zero-bad needs --rescue"

# A plain read stops at the CRC error and says why, as at a bad sector.
expect 1 "$CLI" read --drive "$work/worn.scp" "$work/plain.img"
stderr_has "$(chs "$crc" | sed 's/^s/S/') of the flux image $work/worn.scp: CRC error on every revolution (3 revolutions)."
stderr_has "Reading stopped at"

# 3. The other way: write makes the flux image of an image, read gives the
# image back; where Greaseweazle's host tool is installed (never needed),
# gw convert decodes it to the same image.
expect 0 "$CLI" write --drive "$work/made.scp" "$work/720.img"
stdout_has "SHA-256: $(sha256sum <"$work/720.img" | cut -d' ' -f1)"
expect 0 "$CLI" read --drive "$work/made.scp" "$work/made.back"
same "$work/720.img" "$work/made.back"
expect 0 "$CLI" write --drive "$work/made.scp" "$work/fat.img"
expect 0 "$CLI" read --drive "$work/made.scp" "$work/made.back"
same "$work/fat.img" "$work/made.back"
if command -v gw >/dev/null; then
    gw convert --format ibm.1440 "$work/made.scp" "$work/gw.img" >/dev/null 2>&1 || fail "gw convert failed"
    same "$work/fat.img" "$work/gw.img"
fi
# An image of no format's size makes no flux image, and the one there stays.
cp "$work/made.scp" "$work/kept.scp"
head -c 1474561 /dev/zero >"$work/odd.img"
run "$CLI" write --drive "$work/made.scp" "$work/odd.img"
[ "$got" != 0 ] || fail "an image of no format's size was written to a flux image"
cmp -s "$work/made.scp" "$work/kept.scp" || fail "a refused write changed the flux image"

# 4. Hostile .scp files: a clear refusal or damaged tracks, never a crash,
# and no image made from a refusal.
cp "$work/1440.scp" "$work/base.scp"
# patch FILE OFFSET OCTAL-BYTES: writes the bytes at OFFSET.
patch() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null; }
printf 'just some text\n' >"$work/text.scp"
cp "$work/base.scp" "$work/norevs.scp" && patch "$work/norevs.scp" 5 '\000'
cp "$work/base.scp" "$work/outside.scp" && patch "$work/outside.scp" 16 '\377\377\377\177'
cp "$work/base.scp" "$work/longrev.scp" && patch "$work/longrev.scp" $((16 + 168 * 4 + 8)) '\377\377\377\377'
cp "$work/base.scp" "$work/badrev.scp" && patch "$work/badrev.scp" $((16 + 168 * 4 + 12)) '\000\000\000\200'
head -c 3000000 "$work/base.scp" >"$work/cut.scp"
# A track 0 of a million zero-length cells.
head -c 5000000 /dev/zero >"$work/zeros.scp" && patch "$work/zeros.scp" 0 'SCP\042\200\001\000\237\001\000\000\000' &&
    patch "$work/zeros.scp" 16 '\260\002\000\000' &&
    patch "$work/zeros.scp" 688 'TRK\000\000\000\000\000\000\000\020\000\020\000\000\000'
# A track of a million sync marks: A1 with its missing clock over and over,
# 4, 3, 4, 3 and 2 us apart at 500 kbit/s, 25 ns a count.
printf '\000\240\000\170\000\240\000\170\000\120' >"$work/syncs"
i=0
while [ "$i" -lt 20 ]; do cat "$work/syncs" "$work/syncs" >"$work/twice" && mv "$work/twice" "$work/syncs"; i=$((i + 1)); done
{
    printf 'SCP\042\200\001\000\000\001\000\000\000\000\000\000\000'
    printf '\260\002\000\000'
    head -c $((167 * 4)) /dev/zero
    printf 'TRK\000\000\000\000\000\000\000\120\000\020\000\000\000'
    cat "$work/syncs"
} >"$work/syncs.scp"
while read -r name status message; do
    run "$CLI" read --drive "$work/$name.scp" "$work/$name.img"
    [ "$got" = "$status" ] || fail "$name.scp: exit $got, wanted $status ($(cat "$work/err"))"
    stderr_has "$message"
    absent "$work/$name.img"
done <<'HOSTILE'
text 1 is no SuperCard Pro flux image: it does not begin with "SCP"
norevs 1 is damaged: its header says no revolution was read
outside 1 is damaged: track 0 of the flux image lies outside the file or has no track header
zeros 1 is at none of the data rates of the PC formats
longrev 1 is damaged: revolution 1 of track 0 runs past the end of the flux image
badrev 1 is damaged: revolution 1 of track 0 runs past the end of the flux image
syncs 1 no sector of 512 bytes was found on cylinder 0, head 0 of the flux image
HOSTILE
# Cut short, the tracks past the end are damaged: a rescue says which.
run "$CLI" read --rescue --retries 0 --drive "$work/cut.scp" "$work/cut.img"
[ "$got" = 4 ] || fail "cut.scp: exit $got, wanted 4 ($(cat "$work/err"))"
stdout_has "not found"
cmp -n 10000 "$work/cut.img" "$work/1440.img" || fail "cut.scp: the first tracks differ"
finish
