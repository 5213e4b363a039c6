#!/bin/sh
# Runs mirvel-cli and SFX.exe as a careful user and as an attacker would, to
# check that no file of the user's is lost or mixed up: two jobs at once,
# outputs that existed before, temporary directories others could change,
# hostile compressed images, and messages that say what is left.
# Usage: data_safety.sh CLI SFX SLOW_DRIVE_LIBRARY BAD_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../support/slow_drive.sh
. "$(dirname "$0")/../support/slow_drive.sh"
usage="usage: data_safety.sh path/to/mirvel-cli path/to/SFX.exe path/to/libmirvel_slow_drive.so path/to/libmirvel_bad_drive.so"
CLI=${1:?$usage}
SFX=${2:?$usage}
SLOW=${3:?$usage}
BAD=${4:?$usage}
CLI=$(absolute "$CLI")
SFX=$(absolute "$SFX")
SLOW=$(absolute "$SLOW")
BAD=$(absolute "$BAD")
mkdir -m 700 "$work/tmp"
export TMPDIR="$work/tmp"
private="$work/tmp/mirvel-$(id -u)"

in_dir() { (cd "$1" && shift && "$@"); }
blank() { head -c 1474560 /dev/zero >"$work/$1"; }
# no_leftovers: no job left a file or directory in the private directory.
no_leftovers() {
    [ -z "$(ls -A "$private" 2>/dev/null)" ] || fail "a job left $(ls -A "$private") behind"
}
# limited BYTES COMMAND...: runs the command where no file may grow beyond
# BYTES (rounded down to 512), as on a full disk: a write beyond fails
# with EFBIG instead of ending the program.
limited() {
    blocks=$(($1 / 512)); shift
    sh -c 'trap "" XFSZ; ulimit -f "$0"; exec "$@"' "$blocks" "$@"
}
# bad_sector DRIVE SECTOR READS COMMAND...: runs the command with every
# read of DRIVE that touches SECTOR failing, its first READS reads (0:
# every read), as a damaged disk does.
bad_sector() {
    drive=$1 sector=$2 reads=$3
    shift 3
    if [ "$reads" -eq 0 ]; then
        LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$sector" "$@"
    else
        LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_FLAKY_SECTORS="$sector:$reads" "$@"
    fi
}
# read_of_a_drive_that_ends NAME IMAGE: reads a whole disk's drive file
# $work/NAME into IMAGE, and the drive ends at sector 40 under the job (a
# file of 40 sectors from the start would be refused for its size); its
# messages go to $work/err.
read_of_a_drive_that_ends() {
    head -c 1474560 "$work/d1" >"$work/$1"
    slow "$1" "$work/$1" 20 "$CLI" read --drive "$work/$1" "$2"
    started "$1" && truncate -s 20480 "$work/$1"
    finished "read of a drive that ends" "$pid" 1
    cp "$work/$1.err" "$work/err"
}
# unpacks_to CIM DRIVE: the compressed image writes DRIVE's content back.
unpacks_to() {
    blank check
    "$CLI" write --drive "$work/check" "$1" >/dev/null 2>&1 || fail "$1 cannot be written"
    same "$2" "$work/check"
}

blank blank-ref
head -c 1474560 /dev/urandom >"$work/d1"
head -c 1474560 /dev/urandom >"$work/d2"
"$CLI" read --drive "$work/d2" "$work/d2.cim" >/dev/null 2>&1 || fail "d2.cim cannot be made"
mkdir "$work/sfx"
cp "$SFX" "$work/sfx/SFX.exe"
in_dir "$work/sfx" "$CLI" read --drive "$work/d1" d1.exe >/dev/null 2>&1 || fail "d1.exe cannot be made"

# 1. Two jobs at once each keep to their own disk: two compressed reads of
# two drives, and a compressed write during a compressed read.
slow a "$work/d1" 1 "$CLI" read --drive "$work/d1" "$work/a.cim"
a=$pid
started a
slow b "$work/d2" 1 "$CLI" read --drive "$work/d2" "$work/b.cim"
finished "read of d1" "$a" 0
finished "read of d2" "$pid" 0
unpacks_to "$work/a.cim" "$work/d1"
unpacks_to "$work/b.cim" "$work/d2"
blank w
slow r "$work/d1" 1 "$CLI" read --drive "$work/d1" "$work/r.cim"
r=$pid
started r
slow w "$work/w" 1 "$CLI" write --drive "$work/w" "$work/d2.cim"
finished "read during a write" "$r" 0
finished "write during a read" "$pid" 0
same "$work/d2" "$work/w"
unpacks_to "$work/r.cim" "$work/d1"
no_leftovers

# 2. A job replaces a file that was there only when it has something to put
# there.
printf 'my backup' >"$work/backup.img"
cp "$work/backup.img" "$work/backup.orig"
expect 1 "$CLI" read --drive "$work/no-such-drive" "$work/backup.img"
same "$work/backup.orig" "$work/backup.img"
stderr_has "Nothing was read: $work/backup.img is left as it was."
cp "$work/d1" "$work/self"
expect 1 "$CLI" read --drive "$work/self" "$work/self"
same "$work/d1" "$work/self"
stderr_has "File Error: Unable to create file."
stderr_has "$work/self is the drive being read"
cp "$work/backup.orig" "$work/backup.cim"
expect 1 limited 1477120 "$CLI" read --drive "$work/d1" "$work/backup.cim"
same "$work/backup.orig" "$work/backup.cim"
stderr_has "Error: Error Comressing image contact developer"
stderr_has "File too large"
stderr_has "The disk's raw image is kept as $work/backup-1.img."
stderr_lacks "Image creation successful."
same "$work/d1" "$work/backup-1.img"
same "$work/backup.orig" "$work/backup.img"
# The stub is left whole; 5000 bytes of its disk image are scrambled.
stub_size=$(wc -c <"$SFX")
{ head -c $((stub_size + 2000)) "$work/sfx/d1.exe"; head -c 5000 /dev/urandom
  tail -c +$((stub_size + 7001)) "$work/sfx/d1.exe"; } >"$work/damaged.exe"
chmod +x "$work/damaged.exe"
expect 1 "$work/damaged.exe" --extract "$work/backup.img"
same "$work/backup.orig" "$work/backup.img"
stderr_has "is damaged and cannot be unpacked"
# A drive that ends at sector 40 still gives its 40 sectors, beside the
# earlier file under the next free name (backup-1.img is taken).
read_of_a_drive_that_ends short-drive "$work/backup.img"
same "$work/backup.orig" "$work/backup.img"
same "$work/short-drive" "$work/backup-2.img"
stderr_has "The first 40 of 2880 sectors are kept as a raw image in $work/backup-2.img; $work/backup.img is left as it was."
# Ctrl-C leaves the earlier file as it was.
cp "$work/backup.orig" "$work/backup.img"
slow c "$work/d1" 1 "$CLI" read --drive "$work/d1" "$work/backup.img"
started c && kill -INT "$pid"
finished "Ctrl-C" "$pid" 130
same "$work/backup.orig" "$work/backup.img"
[ -z "$(find "$work" -maxdepth 1 -name '.backup.img.*')" ] || fail "a cancelled read left its working file"
no_leftovers

# A bad sector: an earlier file stays and the sectors read before it go
# beside it; into a new name they are the image; a sector that reads well
# on a later try gives a complete image, which replaces the earlier file.
head -c 51200 "$work/d1" >"$work/d1-first-100"
# bad_read NAME EXISTED READS STATUS KEPT: reads d1 with sector 100 bad into
# $work/NAME; EXISTED says whether NAME held a file, KEPT where the sectors
# read must be.
bad_read() {
    name=$1 existed=$2 reads=$3 status=$4 kept=$5
    rm -f "$work/$name"
    [ "$existed" = yes ] && cp "$work/backup.orig" "$work/$name"
    expect "$status" bad_sector "$work/d1" 100 "$reads" "$CLI" read --drive "$work/d1" "$work/$name"
    case $kept in
    complete) same "$work/d1" "$work/$name" ;;
    "$name") same "$work/d1-first-100" "$work/$name"
        stderr_has "Reading stopped at sector 100 (cylinder 2, head 1, sector 11)."
        stderr_has "The image $work/$name is incomplete: it holds the first 100 of 2880 sectors." ;;
    *) same "$work/backup.orig" "$work/$name"
        same "$work/d1-first-100" "$work/$kept"
        stderr_has "Reading stopped at sector 100 (cylinder 2, head 1, sector 11)."
        stderr_has "The first 100 of 2880 sectors are kept as a raw image in $work/$kept; $work/$name is left as it was." ;;
    esac
}
#        NAME         EXISTED READS STATUS KEPT
bad_read keep.img     yes     0     1      keep-1.img
bad_read keep.raw     yes     0     1      keep-2.img
bad_read fresh.img    no      0     1      fresh.img
bad_read old.cim      yes     0     1      old.img
bad_read flaky.img    yes     1     0      complete
[ -z "$(find "$work" -maxdepth 1 -name '.*.mirvel-*')" ] || fail "a stopped read left its working file"
no_leftovers

# 3. A temporary directory that others could change is refused, with the
# reason, by reads and writes alike; the sticky /tmp kind is fine.
unsafe() {
    rm -rf "$work/t" "$work/u"
    mkdir "$work/u"
    case $1 in
    writable-by-all) mkdir -m 777 "$work/t" ;;
    link-to-writable-by-all) chmod 777 "$work/u"; ln -s "$work/u" "$work/t" ;;
    private-directory-is-a-link) mkdir -m 700 "$work/t"; ln -s "$work/u" "$work/t/mirvel-$(id -u)" ;;
    private-directory-open-to-others) mkdir -m 700 "$work/t"; mkdir -m 755 "$work/t/mirvel-$(id -u)" ;;
    esac
}
for case in writable-by-all link-to-writable-by-all private-directory-is-a-link \
    private-directory-open-to-others; do
    unsafe "$case"
    case $case in
    private-*) why="is not a private directory of this user" ;;
    *) why="can be changed by other users" ;;
    esac
    TMPDIR="$work/t" expect 1 "$CLI" read --drive "$work/d1" "$work/unsafe.cim"
    stderr_has "File Error: Unable to create file."
    stderr_has "$why"
    absent "$work/unsafe.cim"
    blank w
    TMPDIR="$work/t" expect 1 "$CLI" write --drive "$work/w" "$work/d2.cim"
    stderr_has "File Error: Unable to unpack the image: "
    stderr_has "$why"
    stderr_lacks "Corrupt"
    same "$work/blank-ref" "$work/w"
    [ -z "$(ls -A "$work/u")" ] || fail "$case: something was written through the unsafe directory"
done
rm -rf "$work/t"; mkdir -m 1777 "$work/t"
TMPDIR="$work/t" expect 0 "$CLI" read --drive "$work/d1" "$work/sticky.cim"
unpacks_to "$work/sticky.cim" "$work/d1"

# 4. Unpacking stops after the largest disk (2.88 MB) and a sector: a tiny
# image of 50 MB of zeros writes the first disk with a warning, and no file
# grows beyond that.
head -c 52428800 /dev/zero | bzip2 -9 >"$work/bomb.cim"
printf CIM >>"$work/bomb.cim"
head -c 1474560 /dev/urandom >"$work/w"
expect 0 limited 2960000 "$CLI" write --drive "$work/w" "$work/bomb.cim"
same "$work/blank-ref" "$work/w"
stderr_has "Warning: The image holds more than one disk: only its first 2880 sectors"
# A self-extracting image carrying three disks, more than any disk holds:
# the stub warns too.
{ cat "$work/d1" "$work/d2" "$work/d1" | bzip2 -9; printf CIM; } >"$work/two.cim"
offset=$((stub_size + 1))
le32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
{ cat "$SFX"; tail -c 1 "$SFX"; cat "$work/two.cim"; le32 "$offset"; } >"$work/two.exe"
chmod +x "$work/two.exe"
expect 0 "$work/two.exe" --extract "$work/two.img"
cat "$work/d1" "$work/d2" "$work/d1" | head -c $((2949120 + 512)) | cmp -s - "$work/two.img" ||
    fail "the extracted image is not the largest disk and a sector"
stderr_has "Warning: The image holds more than any disk"
blank w
expect 0 "$work/two.exe" --drive "$work/w" --yes
same "$work/d1" "$work/w"
stderr_has "Warning: The image holds more than one disk"
no_leftovers

# 5. Messages say what happened and what is left.
# A temporary directory too small for the disk is not a corrupt image.
blank w
expect 1 limited 500000 "$CLI" write --drive "$work/w" "$work/d2.cim"
stderr_has "File Error: Unable to unpack the image: the temporary directory"
stderr_has "cannot take the unpacked disk: File too large"
stderr_lacks "Corrupt"
same "$work/blank-ref" "$work/w"
# A read error names the sector and what the image holds.
read_of_a_drive_that_ends short-drive "$work/short.img"
stderr_has "Reading stopped at sector 40 (cylinder 1, head 0, sector 5)."
stderr_has "The image $work/short.img is incomplete: it holds the first 40 of 2880 sectors."
# A compressed read that stops keeps its sectors beside, as a raw image.
read_of_a_drive_that_ends short-drive "$work/short-packed.cim"
stderr_has "The first 40 of 2880 sectors are kept as a raw image in $work/short-packed.img"
same "$work/short-drive" "$work/short-packed.img"
absent "$work/short-packed.cim"
# No stub: one message says where the disk is.
mkdir "$work/nostub"
expect 1 in_dir "$work/nostub" "$CLI" read --drive "$work/d1" disk.exe
[ "$(grep -c "was not made" "$work/err")" -eq 1 ] || fail "the missing stub is not reported once"
stderr_has "mirvel-cli: Please Download A selfextracting Module form Aurthor website"
stderr_has "The disk's compressed image is kept as disk.cim."
stderr_lacks "Error Comressing image"
unpacks_to "$work/nostub/disk.cim" "$work/d1"
# A program that cannot be written: the disk is kept under a name that stays.
expect 1 in_dir "$work/sfx" "$CLI" read --drive "$work/d1" "$work/no-dir/disk.exe"
stderr_has "Unable to create the self-extracting image $work/no-dir/disk.exe: No such file or directory."
kept=$(sed -n 's/^The disk.s compressed image is kept as \(.*\) (it could not.*/\1/p' "$work/err")
if [ -n "$kept" ]; then unpacks_to "$kept" "$work/d1"; else fail "the kept image is not named"; fi

# 6. A self-extracting image, or a plain bzip2 stream, given to write puts
# its disk on the drive, never the program's bytes.
blank w
expect 0 "$CLI" write --drive "$work/w" "$work/sfx/d1.exe"
same "$work/d1" "$work/w"
bzip2 -9 -c "$work/d2" >"$work/d2.bz2"
blank w
expect 0 "$CLI" write --drive "$work/w" "$work/d2.bz2"
same "$work/d2" "$work/w"

finish
