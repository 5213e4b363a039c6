#!/bin/sh
# Makes the flux image fuzzer's seeds into DIR/scp/ with the tests' own
# flux maker: the first tracks of small disks of each density, one of them
# with three revolutions and faults, and a tiny image of a few transitions.
# Usage: make_flux_seeds.sh DIR MAKE_FLUX
set -eu
out=${1:?usage: make_flux_seeds.sh DIR MAKE_FLUX}
make_flux=${2:?usage: make_flux_seeds.sh DIR MAKE_FLUX}
rm -rf "$out/scp"
mkdir -p "$out/scp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
yes 'MIRVEL SEED DISK' | head -c 163840 >"$work/160.img"
yes 'MIRVEL SEED DISK' | head -c 1474560 >"$work/1440.img"
yes 'MIRVEL SEED DISK' | head -c 2949120 >"$work/2880.img"
"$make_flux" "$work/160.img" "$out/scp/dd-track0.scp" --tracks 1
"$make_flux" "$work/1440.img" "$out/scp/hd-two-tracks.scp" --tracks 2 --jitter 40 --speed-up 0.03
"$make_flux" "$work/1440.img" "$out/scp/hd-worn.scp" --tracks 1 --revolutions 3 \
    --changed 2 --missing 5 --weak 7
"$make_flux" "$work/2880.img" "$out/scp/ed-track0.scp" --tracks 1
# A header, a table whose first entry points just past it, one revolution
# of four transitions.
{
    printf 'SCP\042\200\001\000\000\000\000\000\000\000\000\000\000'
    printf '\260\002\000\000'
    head -c $((167 * 4)) /dev/zero
    printf 'TRK\000\000\000\000\000\004\000\000\000\020\000\000\000'
    printf '\000\120\000\170\000\240\000\120'
} >"$out/scp/tiny.scp"
