#!/bin/sh
# Maps from strangers, as people hand them to mirvel-cli: crafted maps that
# must be refused (exit 1, a clear message, no file changed, the drive not
# read, no hang), images GNU ddrescue left when it was stopped, which
# Mirvel continues, and maps and images behind symbolic links, which stay
# links as they do under ddrescue.
# Usage: hostile_maps.sh CLI BAD_DRIVE_LIBRARY SLOW_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../support/slow_drive.sh
. "$(dirname "$0")/../support/slow_drive.sh"
usage="usage: hostile_maps.sh mirvel-cli libmirvel_bad_drive.so libmirvel_slow_drive.so"
CLI=$(absolute "${1:?$usage}")
BAD=$(absolute "${2:?$usage}")
SLOW=$(absolute "${3:?$usage}")
for tool in ddrescue ddrescuelog mformat mcopy timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
export MTOOLS_SKIP_CHECK=1
disk_bytes=1474560

# watched COMMAND...: runs the command (for at most 30 s) on a drive that
# leaves $work/drive.touched at its first read or write.
watched() {
    rm -f "$work/drive.touched"
    LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$drive" MIRVEL_SLOW_DRIVE_MS=0 \
        MIRVEL_SLOW_DRIVE_MARK="$work/drive.touched" timeout 30 "$@"
}
untouched() { absent "$work/drive.touched"; }
# no_control_characters: standard error holds text only, whatever the map held.
no_control_characters() {
    ! tr -d '\n' <"$work/err" | LC_ALL=C grep -q '[[:cntrl:]]' || fail "control characters on stderr"
}
# listing DIR: the names in DIR and what they are, to see that nothing came or went.
listing() { ls -la --time-style=+ "$1" | sed 1d; }

drive="$work/drive"
mformat -i "$drive" -C -f 1440 :: || fail "mformat failed"
head -c 300000 /dev/urandom >"$work/payload.bin"
mcopy -i "$drive" "$work/payload.bin" ::/PAYLOAD.BIN
head -c 1000000 /dev/urandom >"$work/filler.bin"
mcopy -i "$drive" "$work/filler.bin" ::/FILLER.BIN

# 1. Crafted maps: each is refused by `files --map` and by a rescue that
# would resume with it, before the drive is read; the image, the map and
# the folder stay as they were.
mkdir "$work/maps"
maps="$work/maps"
printf '# Mapfile\n0x0 ? 1\n0x7FFFFFFFFFFFFE00 0x400 +\n' >"$maps/overflow.map"
printf '0x0 ? 1\n0x0 0x168000 +\n0x168000 0x7FFFFFFFFFFFFFFF ?\n' >"$maps/sum.map"
printf '0x0 ? 1\n-512 0x168200 +\n' >"$maps/negative.map"
printf '0x0 ? 1\n0x0 0x100000000000 +\n' >"$maps/hugesize.map"
printf '0x0 ? 1\n0x0 0x400 +\n0x200 0x167E00 -\n' >"$maps/overlap.map"
printf '0x0 ? 1\n0x0\000junk 0x168000 +\n' >"$maps/nul.map"
printf '0x0 ? 1\n0x0 0x168000 +\033]0;owned\007\033[2J\n' >"$maps/escape.map"
{ printf '0x0 ? 1\n0x0 0x168000 +'; head -c 5000 /dev/zero | tr '\0' ' '; printf '\n'; } >"$maps/long.map"
{ printf '0x0 ? 1\n'; yes '#' | head -n 3000000; printf '0x0 0x168000 +\n'; } >"$maps/lines.map"
{ printf '0x0 ? 1\n'; awk 'BEGIN { for (n = 0; n <= 65536; n++) print n, 1, "+" }'; } >"$maps/blocks.map"
truncate -s 5G "$maps/huge.map"
mkfifo "$maps/fifo.map"
ln -s /dev/zero "$maps/zero.map"
mkdir "$maps/folder.map"
ln -s loop.map "$maps/loop.map"
cp "$drive" "$work/keep.img"
cp "$drive" "$work/keep.copy"
before=$(listing "$maps")
while read -r name message; do
    map="$maps/$name"
    expect 1 timeout 30 "$CLI" files --map "$map" "$work/keep.img" </dev/null
    stderr_has "$map"
    stderr_has "$message"
    no_control_characters
    expect 1 watched "$CLI" read --rescue --map "$map" --drive "$drive" "$work/keep.img" </dev/null
    stderr_has "$message"
    no_control_characters
    untouched
    expect 1 watched "$CLI" read --rescue --map "$map" --drive "$drive" "$work/new.img" </dev/null
    untouched
    absent "$work/new.img"
done <<EOF
overflow.map describes a disk of no format Mirvel knows: line 3 reaches past the end
sum.map describes a disk of no format Mirvel knows: line 3 reaches past the end
hugesize.map describes a disk of no format Mirvel knows: line 2
negative.map is not a ddrescue map: line 2 is no block line
overlap.map is not a ddrescue map: line 3 overlaps
nul.map is not a ddrescue map: line 2 holds a NUL byte
escape.map is not a ddrescue map: line 2 holds a control character
long.map is not a ddrescue map: line 2 is longer than 1024 characters
blocks.map is not a ddrescue map: line 65538 is one block too many
lines.map is 6,000,023 bytes long, longer than any map of a floppy disk
huge.map is 5,368,709,120 bytes long, longer than any map of a floppy disk
fifo.map is a named pipe, not a regular file
zero.map is a character device, not a regular file
folder.map is a directory, not a regular file
loop.map Too many levels of symbolic links
EOF
expect 1 watched "$CLI" read --rescue --map /dev/zero --drive "$drive" "$work/keep.img"
stderr_has "the map /dev/zero is a character device, not a regular file"
untouched
same "$work/keep.copy" "$work/keep.img"
[ "$(listing "$maps")" = "$before" ] || fail "the maps' folder changed: $(listing "$maps")"
[ -p "$maps/fifo.map" ] || fail "the pipe is no longer a pipe"
absent "$work/keep.img.map"

# 2. GNU ddrescue stopped part-way: its image ends where it stopped and its
# map covers the whole disk, the rest not tried.  Mirvel continues it from
# a drive whose first part holds other bytes (what ddrescue rescued is not
# read again), the image ends whole and equal to the disk, and ddrescuelog
# agrees that every sector is rescued.
held=1048576
rm -f "$work/go"
LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$drive" MIRVEL_SLOW_DRIVE_MS=0.01 \
    MIRVEL_SLOW_DRIVE_HOLD="$held:$work/go" MIRVEL_SLOW_DRIVE_MARK="$work/dd.started" \
    ddrescue -b512 "$drive" "$work/dd.img" "$work/dd.img.map" >"$work/dd.out" 2>&1 &
pid=$!
started dd
tries=0
while [ "$(stat -c %s "$work/dd.img" 2>/dev/null || echo 0)" -lt $((held - 65536)) ] && [ "$tries" -lt 600 ]; do
    tries=$((tries + 1))
    sleep 0.05
done
kill -INT "$pid"
sleep 0.2
touch "$work/go"
wait "$pid"
length=$(stat -c %s "$work/dd.img")
[ "$length" -lt "$disk_bytes" ] || fail "ddrescue left an image of $length bytes, not one stopped part-way"
ddrescuelog -t "$work/dd.img.map" >"$work/summary" 2>&1
grep -q "mapfile extent: *1474 kB" "$work/summary" || fail "ddrescue's map: $(cat "$work/summary")"
grep -q "non-tried: *[1-9]" "$work/summary" || fail "ddrescue's map leaves nothing to do"
# What ddrescue rescued: sectors 0 .. rescued - 1, all of them in its image.
rescued=$(ddrescuelog -l+ -b512 "$work/dd.img.map" | wc -l)
[ "$rescued" -gt 0 ] && [ "$(ddrescuelog -l+ -b512 "$work/dd.img.map" | tail -n 1)" = $((rescued - 1)) ] ||
    fail "ddrescue's rescued sectors are not 0 to $((rescued - 1))"
[ $((rescued * 512)) -le "$length" ] || fail "ddrescue's map claims more than its image holds"
cp "$work/dd.img" "$work/dd.stopped"
cp "$work/dd.img.map" "$work/dd.stopped.map"
head -c $((rescued * 512)) /dev/urandom >"$work/other"
tail -c +$((rescued * 512 + 1)) "$drive" >>"$work/other"
expect 0 timeout 60 "$CLI" read --rescue --drive "$work/other" "$work/dd.img"
same "$drive" "$work/dd.img"
ddrescuelog -D "$work/dd.img.map" || fail "ddrescuelog: the continued map is not finished"
ddrescuelog -t "$work/dd.img.map" | grep -q "rescued: *1474 kB.*(100%)" || fail "ddrescuelog -t: not all rescued"

# An image longer than its map, and a map that claims sectors past the
# image's end, are refused before the drive is read; nothing changes.
cp "$drive" "$work/long.img"
head -c 513 /dev/zero >>"$work/long.img"
cp "$work/dd.stopped.map" "$work/long.img.map"
cp "$work/long.img" "$work/long.copy"
expect 1 watched "$CLI" read --rescue --drive "$drive" "$work/long.img"
stderr_has "long.img is $((disk_bytes + 513)) bytes long, longer than the disk of $disk_bytes bytes that its map $work/long.img.map describes"
untouched
same "$work/long.copy" "$work/long.img"
same "$work/dd.stopped.map" "$work/long.img.map"
head -c 300000 "$work/dd.stopped" >"$work/cut.img"
cp "$work/dd.stopped.map" "$work/cut.img.map"
expect 1 watched "$CLI" read --rescue --drive "$drive" "$work/cut.img"
stderr_has "cut.img is 300000 bytes long, shorter than the disk of $disk_bytes bytes that its map $work/cut.img.map describes, and the map says sector 585"
untouched
[ "$(stat -c %s "$work/cut.img")" = 300000 ] || fail "the refused image changed its length"
same "$work/dd.stopped.map" "$work/cut.img.map"

# 3. Symbolic links: GNU ddrescue makes its map through a dangling link
# and keeps the link; Mirvel resumes that rescue through a relative link
# to the image and a chain of links to the map, writes through them, and
# the links stay links.
mkdir -p "$work/store/maps" "$work/links"
ln -s store/maps/disk.map "$work/ddrescue.map"
LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS=700,701 \
    ddrescue -b512 -r0 "$drive" "$work/store/disk.img" "$work/ddrescue.map" >/dev/null 2>&1
[ -L "$work/ddrescue.map" ] || fail "ddrescue replaced its map's link"
[ "$(ddrescuelog -l- -b512 "$work/store/maps/disk.map" | tr '\n' ' ')" = "700 701 " ] ||
    fail "ddrescue's map behind the link: $(ddrescuelog -l- -b512 "$work/store/maps/disk.map")"
ln -s ../store/disk.img "$work/links/disk.img"
ln -s ../store/maps/disk.map "$work/links/one.map"
ln -s links/one.map "$work/chain.map"
expect 0 timeout 60 "$CLI" read --rescue --map "$work/chain.map" --drive "$drive" "$work/links/disk.img"
same "$drive" "$work/store/disk.img"
for link in "$work/links/disk.img" "$work/links/one.map" "$work/chain.map" "$work/ddrescue.map"; do
    [ -L "$link" ] || fail "$link is no longer a link"
done
ddrescuelog -D "$work/store/maps/disk.map" || fail "the map behind the links is not finished"
[ -z "$(find "$work/store" "$work/links" -name '*mirvel-new*')" ] || fail "a working file was left"

# A new rescue through dangling links makes the files they name, as
# ddrescue makes them; a map that names the image through a link is
# refused.
mkdir "$work/fresh"
ln -s fresh/new.img "$work/new-link.img"
ln -s fresh/new.map "$work/new-link.map"
expect 0 timeout 60 "$CLI" read --rescue --map "$work/new-link.map" --drive "$drive" "$work/new-link.img"
[ -L "$work/new-link.img" ] && [ -L "$work/new-link.map" ] || fail "the new rescue replaced its links"
same "$drive" "$work/fresh/new.img"
ddrescuelog -D "$work/fresh/new.map" || fail "the new map is not finished"
ln -s fresh/same.img "$work/same.map"
expect 1 watched "$CLI" read --rescue --map "$work/same.map" --drive "$drive" "$work/fresh/same.img"
stderr_has "cannot be the image itself"
untouched
absent "$work/fresh/same.img"

finish
