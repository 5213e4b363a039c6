#!/bin/sh
# How often a rescue goes over the damaged sectors of a disk, measured as a
# rescuer would: GNU ddrescue with the same number of retries
# (ddrescue -b512 -c18 -r3) and `mirvel-cli read --rescue --retries 3` run
# on the same damaged stand-in drive, the damaged drive library
# (tests/support/bad_drive.cpp) logging every read that touches a damaged
# sector, whichever part of the program made it.  Mirvel may go over no
# damaged sector more often than ddrescue does, and must still recover the
# sectors that read on a later try.
# Usage: wear.sh CLI BAD_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
usage="usage: wear.sh mirvel-cli libmirvel_bad_drive.so"
CLI=$(absolute "${1:?$usage}")
BAD=$(absolute "${2:?$usage}")
for tool in ddrescue ddrescuelog; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

drive="$work/drive"
head -c 1474560 /dev/urandom >"$drive"

# touched NAME BAD FLAKY COMMAND...: runs the command on the drive with
# sectors BAD ("1,2") that never read and FLAKY ("7:2") that fail their
# first reads; $work/NAME.touches gets a line per read of a damaged sector.
touched() {
    run=$1 bad=$2 flaky=$3
    shift 3
    rm -f "$work/$run.touches"
    LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$bad" \
        MIRVEL_FLAKY_SECTORS="$flaky" MIRVEL_BAD_DRIVE_TOUCHES="$work/$run.touches" \
        "$@" >"$work/$run.out" 2>&1
    echo $? >"$work/$run.status"
    touch "$work/$run.touches"
}
# reads NAME SECTOR: how often the run NAME went over SECTOR.
reads() { grep -cx "$2" "$work/$1.touches"; }
# sectors LIST: the sector numbers of "1,2,7:2", one a line.
sectors() { echo "$1" | tr ',' '\n' | sed 's/:.*//' | grep .; }
# zeroed FILE SECTOR...: a copy of the drive with those sectors zeros.
zeroed() {
    out=$1; shift
    cp "$drive" "$out"
    for n in "$@"; do
        dd if=/dev/zero of="$out" bs=512 seek="$n" count=1 conv=notrunc 2>/dev/null
    done
}

# The damaged drives, one a row: name, sectors that never read, sectors
# that read on a later try.  On a track of 18 sectors and a cache page of
# 8: sector 40 lies inside a page, 1000 begins one, 36 begins a track,
# 2879 ends the disk; 500 to 502 are neighbours; sectors 40 and 50 fail
# two pages of one track; track 111 (sectors 1998 to 2015) fails whole;
# sector 0 lies where the retries of sector 1990's track send the head.
while IFS='|' read -r name bad flaky; do
    touched "ddrescue-$name" "$bad" "$flaky" \
        ddrescue -b512 -c18 -r3 "$drive" "$work/$name.dd.img" "$work/$name.dd.map"
    rm -f "$work/$name.img" "$work/$name.img.map"
    touched "mirvel-$name" "$bad" "$flaky" \
        "$CLI" read --rescue --retries 3 --drive "$drive" "$work/$name.img"
    want=4
    [ -n "$bad" ] || want=0
    [ "$(cat "$work/mirvel-$name.status")" = "$want" ] ||
        fail "$name: mirvel-cli exit $(cat "$work/mirvel-$name.status"), wanted $want: $(cat "$work/mirvel-$name.out")"
    for n in $(sectors "$bad,$flaky"); do
        mirvel=$(reads "mirvel-$name" "$n") ddrescue=$(reads "ddrescue-$name" "$n")
        echo "$name: sector $n read $mirvel times by mirvel-cli, $ddrescue times by ddrescue"
        [ "$mirvel" -ge 1 ] || fail "$name: mirvel-cli never read sector $n"
        [ "$mirvel" -le "$ddrescue" ] ||
            fail "$name: mirvel-cli read sector $n $mirvel times, ddrescue $ddrescue times"
    done
    # The sectors that never read are zeros and bad in the map; the flaky
    # ones were recovered, by both programs.
    # shellcheck disable=SC2046 # one argument a sector
    zeroed "$work/expected" $(sectors "$bad")
    same "$work/expected" "$work/$name.img"
    [ "$(ddrescuelog -l- -b512 "$work/$name.img.map" | tr '\n' ',')" = "$(sectors "$bad" | tr '\n' ',')" ] ||
        fail "$name: the map lists $(ddrescuelog -l- -b512 "$work/$name.img.map" | tr '\n' ' ') as bad"
    [ "$(ddrescuelog -l- -b512 "$work/$name.dd.map" | tr '\n' ',')" = "$(sectors "$bad" | tr '\n' ',')" ] ||
        fail "$name: ddrescue left $(ddrescuelog -l- -b512 "$work/$name.dd.map" | tr '\n' ' ') bad"
done <<EOF
insideAPage|40|
startOfAPage|1000|
startOfATrack|36|
endOfTheDisk|2879|
neighbours|500,501,502|
twoPagesOfOneTrack|40,50|
wholeTrack|$(seq -s, 1998 2015)|
whereTheHeadMovesAway|0,1990|
flakyOnItsSecondTry||1300:1
flakyOnItsThirdTry||1400:2
flakyBesideBad|1000|1004:2,1010:1
EOF

finish
