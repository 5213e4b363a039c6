#!/bin/sh
# Images series of disks with `mirvel-cli batch` as an archivist would: the
# program runs in the background while the script swaps the disks in the
# stand-in drives from outside (a new file renamed over the drive is
# another disk; no file is an empty drive), as a person takes a disk out
# and puts the next one in.  Disks are made by mkfs.fat with labels; a
# damaged one through the bad-drive library, a slow one through the
# slow-drive library (both follow the disk's inode, so the damage goes with
# the disk, not the drive).  The images are checked byte for byte, the maps
# with ddrescuelog, the catalogue field by field.
# Usage: batch.sh CLI BAD_DRIVE_LIBRARY SLOW_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
usage="usage: batch.sh mirvel-cli libmirvel_bad_drive.so libmirvel_slow_drive.so"
CLI=$(absolute "${1:?$usage}")
BAD=$(absolute "${2:?$usage}")
SLOW=$(absolute "${3:?$usage}")
for tool in mkfs.fat ddrescuelog sha256sum; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
# The stand-in drives are files: looking a few times a second costs nothing.
export MIRVEL_LOOK_INTERVAL_MS=20
ESC=$(printf '\033')

# disk NAME KB LABEL: a new FAT disk of that size and label (its own serial
# number makes its content its own).
disk() {
    mkfs.fat -C -n "$3" "$work/$1" "$2" >/dev/null || fail "mkfs.fat $1 failed"
    printf '%s' "$1" | dd of="$work/$1" bs=1 seek=2000 conv=notrunc 2>/dev/null
}
# insert DRIVE DISK: another disk in the drive, at once (a hard link of the
# disk file renamed over the drive, so the damage libraries know it).
insert() {
    rm -f "$1.incoming"
    ln "$work/$2" "$1.incoming" && mv "$1.incoming" "$1"
}
# count_lines FILE TEXT: how many lines of FILE hold TEXT; 0 while the
# program has not made FILE yet.
count_lines() {
    n=$(grep -cF -- "$2" "$1" 2>/dev/null)
    echo "${n:-0}"
}
# wait_lines FILE TEXT COUNT: waits (up to 60 s) until FILE has COUNT lines
# holding TEXT.
wait_lines() {
    tries=0
    while [ "$(count_lines "$1" "$2")" -lt "$3" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 1200 ]; then
            fail "$1 never had $3 lines with '$2': $(cat "$1")"
            return 1
        fi
        sleep 0.05
    done
}
# batch NAME ARGS...: starts mirvel-cli batch in the background, output to
# $work/NAME.out and .err; its process id in $pid.
batch() {
    name=$1; shift
    "$CLI" batch "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
}
# ended NAME STATUS: waits for the batch and checks its exit status.
ended() {
    wait "$pid"
    got=$?
    [ "$got" -eq "$2" ] || fail "$1 exited $got, wanted $2: $(cat "$work/$1.err")"
}
sha() { sha256sum "$1" | cut -d' ' -f1; }
# field CATALOGUE ROW COLUMN: a field of a row (1 = the first after the
# header) of a catalogue whose fields hold no comma.
field() {
    col=$(head -n 1 "$1" | tr -d '\r' | tr ',' '\n' | grep -nx -- "$3" | cut -d: -f1)
    sed -n "$(($2 + 1))p" "$1" | tr -d '\r' | cut -d, -f"$col"
}
rows() { echo $(($(wc -l <"$1") - 1)); }
no_escape() {
    for file in "$@"; do
        ! grep -q "$ESC" "$file" || fail "$file carries an escape character to the terminal"
    done
}

disk one.img 1440 ONE
disk two.img 720 TWO
disk bad.img 1440 BADDISK
disk three.img 1440 "MY DISK"
disk four.img 1440 FOUR
disk slow.img 1440 SLOWDISK

# --- A series of three: another format, and a disk with a bad sector that
# is rescued with its map; the drive is empty at the start.
drive="$work/drive"
out="$work/series"
LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$work/bad.img" MIRVEL_BAD_SECTORS=100 \
    "$CLI" batch --into "$out" --drive "$drive" --count 3 >"$work/three.out" 2>"$work/three.err" &
pid=$!
wait_lines "$work/three.out" "Insert a disk into $drive" 1
insert "$drive" one.img
wait_lines "$work/three.out" "Insert the next disk into $drive" 1
insert "$drive" two.img
wait_lines "$work/three.out" "Insert the next disk into $drive" 2
insert "$drive" bad.img
ended three 4
same "$work/one.img" "$out/disk-0001.img"
same "$work/two.img" "$out/disk-0002.img"
absent "$out/disk-0001.img.map"
absent "$out/disk-0002.img.map"
grep -qF "Saved disk-0001.img: 1.44 MB, label ONE, 0 bad sectors, SHA-256 $(sha "$work/one.img")" \
    "$work/three.out" || fail "the first disk's line is wrong: $(cat "$work/three.out")"
grep -qF "Saved disk-0002.img: 720 KB, label TWO, 0 bad sectors" "$work/three.out" ||
    fail "the 720 KB disk's line is wrong"
grep -qF "Saved disk-0003.img: 1.44 MB, label BADDISK, 1 bad sector (map $out/disk-0003.img.map)" \
    "$work/three.out" || fail "the damaged disk's line is wrong"
[ "$(ddrescuelog -l- -b512 "$out/disk-0003.img.map" | tr '\n' ' ')" = "100 " ] ||
    fail "the map does not list sector 100 alone as bad"
cp "$work/bad.img" "$work/bad.zeroed"
dd if=/dev/zero of="$work/bad.zeroed" bs=512 seek=100 count=1 conv=notrunc 2>/dev/null
same "$work/bad.zeroed" "$out/disk-0003.img"
cat="$out/catalogue.csv"
[ "$(rows "$cat")" -eq 3 ] || fail "the catalogue has $(rows "$cat") rows, wanted 3"
[ "$(field "$cat" 1 sha256)" = "$(sha "$work/one.img")" ] || fail "row 1's SHA-256 is wrong"
[ "$(field "$cat" 1 md5)" = "$(md5sum "$work/one.img" | cut -d' ' -f1)" ] || fail "row 1's MD5 is wrong"
[ "$(field "$cat" 2 format)" = "720 KB" ] || fail "row 2's format is wrong"
[ "$(field "$cat" 2 sectors)" = "1440" ] || fail "row 2's sectors are wrong"
[ "$(field "$cat" 3 sectors_bad)" = "1" ] || fail "row 3's bad sectors are wrong"
[ "$(field "$cat" 3 drive)" = "$drive" ] || fail "row 3's drive is wrong"
[ "$(field "$cat" 3 name)" = "disk-0003" ] || fail "row 3's name is wrong"
[ "$(field "$cat" 3 image)" = "disk-0003.img" ] || fail "row 3's image is wrong"
[ "$(ls -A "$out" | grep -c '^\.reading')" -eq 0 ] || fail "a working file was left in $out"

# --- Names with labels, a name already taken, the same disk twice, and a
# compressed kind: the same disk left in the drive is never read again.
out="$work/named"
mkdir -p "$out"
echo "the archivist's own file" >"$out/MY_DISK-002.cim"
cp "$out/MY_DISK-002.cim" "$work/own.copy"
insert "$drive" one.img
batch named --into "$out" --drive "$drive" --name '{label}-{n:3}' --kind cim --count 3
wait_lines "$work/named.out" "Insert the next disk into $drive" 1
sleep 0.3
insert "$drive" three.img
wait_lines "$work/named.out" "Insert the next disk into $drive" 2
cp "$work/one.img" "$work/one.copy"
insert "$drive" one.copy
ended named 0
same "$work/own.copy" "$out/MY_DISK-002.cim"
for image in ONE-001.cim MY_DISK-003.cim ONE-004.cim; do
    [ -e "$out/$image" ] || fail "$image was not saved: $(ls "$out")"
done
"$CLI" hash "$out/ONE-001.cim" >"$work/hash.out" 2>&1
grep -qF "$(sha "$work/one.img")" "$work/hash.out" || fail "ONE-001.cim does not hold the disk"
grep -qF "Saved ONE-004.cim: 1.44 MB, label ONE, 0 bad sectors, SHA-256 $(sha "$work/one.img"), same as ONE-001" \
    "$work/named.out" || fail "the disk read twice is not said to be the same: $(cat "$work/named.out")"
[ "$(field "$out/catalogue.csv" 3 duplicate_of)" = "ONE-001" ] || fail "duplicate_of is not recorded"
[ "$(field "$out/catalogue.csv" 1 duplicate_of)" = "" ] || fail "the first disk is no duplicate"
[ "$(grep -c '^Reading' "$work/named.out")" -eq 3 ] || fail "a disk left in the drive was read again"

# --- Two drives at once: the numbers shared, each line prefixed with its drive.
a="$work/driveA" b="$work/driveB"
out="$work/two"
insert "$a" one.img
insert "$b" two.img
batch two --into "$out" --drive "$a" --drive "$b" --count 4
wait_lines "$work/two.out" "$a: Insert the next disk into $a" 1
wait_lines "$work/two.out" "$b: Insert the next disk into $b" 1
insert "$a" three.img
insert "$b" four.img
ended two 0
[ "$(ls "$out"/disk-000[1-4].img | wc -l)" -eq 4 ] || fail "two drives did not make disk-0001 to disk-0004: $(ls "$out")"
[ "$(rows "$out/catalogue.csv")" -eq 4 ] || fail "the two drives' catalogue has not 4 rows"
[ "$(cut -d, -f2 "$out/catalogue.csv" | sort -u | wc -l)" -eq 5 ] || fail "two disks share a number"
[ "$(grep -c "^$a: Saved" "$work/two.out")" -eq 2 ] || fail "drive A's lines are not prefixed"
[ "$(grep -c "^$b: Saved" "$work/two.out")" -eq 2 ] || fail "drive B's lines are not prefixed"
for disk in one two three four; do
    found=no
    for image in "$out"/disk-*.img; do cmp -s "$work/$disk.img" "$image" && found=yes; done
    [ "$found" = yes ] || fail "$disk.img was not imaged exactly by either drive"
done

# --- Ctrl-C while a disk is read: the finished disk is in the catalogue,
# the one being read is kept with its map and goes on with read --rescue;
# a later batch goes on numbering.
out="$work/stopped"
insert "$drive" one.img
rm -f "$work/slow.started"
LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$work/slow.img" MIRVEL_SLOW_DRIVE_MS=2 \
    MIRVEL_SLOW_DRIVE_MARK="$work/slow.started" \
    "$CLI" batch --into "$out" --drive "$drive" >"$work/stopped.out" 2>"$work/stopped.err" &
pid=$!
wait_lines "$work/stopped.out" "Insert the next disk" 1
insert "$drive" slow.img
tries=0
while [ ! -e "$work/slow.started" ] && [ "$tries" -lt 600 ]; do tries=$((tries + 1)); sleep 0.05; done
sleep 0.5
kill -INT "$pid"
ended stopped 130
[ "$(rows "$out/catalogue.csv")" -eq 1 ] || fail "the stopped series' catalogue has not 1 row"
[ -e "$out/disk-0002.img.map" ] || fail "the disk being read was not kept with its map: $(ls -A "$out")"
grep -qF "read --rescue --drive $drive $out/disk-0002.img" "$work/stopped.out" ||
    fail "the stopped disk's line does not say how to go on"
expect 0 "$CLI" read --rescue --drive "$drive" "$out/disk-0002.img"
same "$work/slow.img" "$out/disk-0002.img"
insert "$drive" four.img
expect 0 "$CLI" batch --into "$out" --drive "$drive" --count 1
same "$work/four.img" "$out/disk-0003.img"
[ "$(field "$out/catalogue.csv" 2 number)" = "3" ] || fail "the later batch did not go on numbering"

# --- Ctrl-C while waiting: nothing kept, 130.
batch waiting --into "$work/waiting" --drive "$work/nodrive"
wait_lines "$work/waiting.out" "Insert a disk into" 1
kill -INT "$pid"
ended waiting 130

# --- A hostile label: control characters and a path in the label reach
# neither the terminal nor a name outside the folder.
cp "$work/four.img" "$work/hostile.img"
printf '\033]0;X\007/../ ' | dd of="$work/hostile.img" bs=1 seek=43 conv=notrunc 2>/dev/null
printf '\033]0;X\007/../ ' | dd of="$work/hostile.img" bs=1 seek=9728 conv=notrunc 2>/dev/null
insert "$drive" hostile.img
out="$work/hostile"
expect 0 "$CLI" batch --into "$out" --drive "$drive" --name '{label}-{n}' --count 1
no_escape "$work/out" "$work/err"
[ -e "$out/0_X-0001.img" ] || fail "the hostile label's name is not 0_X-0001.img: $(ls -A "$out")"
[ "$(ls -A "$work" | grep -c '^0_X')" -eq 0 ] || fail "a name escaped the folder"
stdout_has 'label \x1b]0;X\x07/../'
grep -qF '\x1b]0;X\x07/../' "$out/catalogue.csv" || fail "the catalogue does not show the label written out"

# --- Hostile catalogues: lines that are no row skipped and the numbering
# going on after the good rows; a file not ours, or too large, refused and
# left alone.
out="$work/catalogues"
mkdir -p "$out"
head -n 2 "$work/series/catalogue.csv" | sed 's/^disk-0001,1,/disk-0041,41,/' >"$out/catalogue.csv"
printf '"never closed,\r\n\033]2;x\007,1,2\r\n' >>"$out/catalogue.csv"
head -c 70000 /dev/zero | tr '\0' 'x' >>"$out/catalogue.csv"
printf '\r\ndisk-0099,99,torn' >>"$out/catalogue.csv"
insert "$drive" one.img
expect 0 "$CLI" batch --into "$out" --drive "$drive" --count 1
no_escape "$work/out" "$work/err"
stderr_has "skipped"
[ -e "$out/disk-0042.img" ] || fail "the numbering did not go on after the good row: $(ls "$out")"
stdout_has "same as disk-0041"
[ "$(tail -n 1 "$out/catalogue.csv" | cut -d, -f1)" = "disk-0042" ] || fail "the row was not appended whole after the torn line"
for bad in notours huge; do
    mkdir -p "$work/$bad"
done
printf 'name,image\r\nx,y\r\n' >"$work/notours/catalogue.csv"
head -c 40000000 /dev/zero >"$work/huge/catalogue.csv"
for bad in notours huge; do
    cp "$work/$bad/catalogue.csv" "$work/$bad.before"
    expect 1 "$CLI" batch --into "$work/$bad" --drive "$drive" --count 1
    same "$work/$bad.before" "$work/$bad/catalogue.csv"
    [ "$(ls "$work/$bad" | wc -l)" -eq 1 ] || fail "a batch into $bad made files"
done
stderr_has "larger than"

# --- Usage errors exit 2 before any drive is touched.
while IFS='|' read -r words reason; do
    # shellcheck disable=SC2086 # the words are split on purpose
    expect 2 "$CLI" batch $words
    stderr_has "$reason"
done <<EOF_USAGE
--drive $drive|needs --into
--into $work/u --name x|needs {n}
--into $work/u --name ../{n}|may not hold
--into $work/u --name {title}-{n}|unknown field {title}
--into $work/u --kind zip|--kind needs img, cim or exe
--into $work/u --count 0|--count needs a number
--into $work/u --count many|--count needs a number
--into $work/u --drive $a --drive $a|given twice
--into $work/u image.img|batch takes no IMAGE
--into $work/u --rescue|belong to the read command
EOF_USAGE
expect 2 "$CLI" read --into "$work/u" x.img
stderr_has "--into belongs to the batch command"
absent "$work/u"

finish
