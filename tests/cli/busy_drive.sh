#!/bin/sh
# Runs mirvel-cli and SFX.exe while a job is busy on its drive: the drive is
# a regular file made slow by the slow-drive library (LD_PRELOAD), so a job
# is still in its sector loop when a signal arrives or a second program
# starts on the same drive.
# Usage: busy_drive.sh CLI SFX SLOW_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../support/slow_drive.sh
. "$(dirname "$0")/../support/slow_drive.sh"
usage="usage: busy_drive.sh path/to/mirvel-cli path/to/SFX.exe path/to/libmirvel_slow_drive.so"
CLI=${1:?$usage}
SFX=${2:?$usage}
SLOW=${3:?$usage}
CLI=$(absolute "$CLI")
SFX=$(absolute "$SFX")
SLOW=$(absolute "$SLOW")

has() { grep -qF -- "$2" "$work/$1.err" || fail "$1: stderr lacks '$2'"; }
lacks() { ! grep -qF -- "$2" "$work/$1.err" || fail "$1: stderr has '$2'"; }

head -c 1474560 /dev/urandom >"$work/drive"
cp "$work/drive" "$work/original"

# Ctrl-C in the middle of the sector loop: the job stops at its next test,
# says so and removes the unfinished image.
slow ctrl-c "$work/drive" 5 "$CLI" read --drive "$work/drive" "$work/ctrl-c.img"
started ctrl-c && kill -INT "$pid"
finished ctrl-c "$pid" 130
has ctrl-c "Alert!: Operation Cancelled."
absent "$work/ctrl-c.img"
same "$work/original" "$work/drive"

# timeout -s INT signals the program and its process group, so one
# interrupt arrives twice at once: still a clean cancel, never a forced stop.
slow timeout "$work/drive" 5 timeout --preserve-status -s INT 3 \
    "$CLI" read --drive "$work/drive" "$work/timeout.img"
finished timeout "$pid" 130
has timeout "Alert!: Operation Cancelled."
lacks timeout "Stopped"
absent "$work/timeout.img"

# A drive that does not answer (4 s a sector): Ctrl-C, and another a second
# later, stop the program without waiting; the unfinished image, raw or on
# its way to compression, is removed all the same.
mkdir "$work/tmp"
for image in stuck.img stuck.cim; do
    slow stuck "$work/drive" 4000 env TMPDIR="$work/tmp" "$CLI" read --drive "$work/drive" "$work/$image"
    if started stuck; then
        kill -INT "$pid"
        sleep 1.3
        kill -INT "$pid"
    fi
    finished "stuck $image" "$pid" 3
    has stuck "Stopped: Stopped without waiting for the drive"
    lacks stuck "Operation Cancelled"
    absent "$work/$image"
    leftovers=$(find "$work/tmp" -type f)
    [ -z "$leftovers" ] || fail "a forced stop left $leftovers"
done

for program in "$CLI" "$SFX"; do
    "$program" --help | grep -qF "3 stopped by a second" ||
        fail "$program --help does not name the forced stop's exit status"
done

# One job per drive.  A write while another program reads the same drive
# fails at once (the reader is still running when it has ended) and touches
# nothing; the reader's image is the one disk it began with.
cp "$work/original" "$work/drive"
head -c 1474560 /dev/urandom >"$work/other.img"
slow reader "$work/drive" 2 "$CLI" read --drive "$work/drive" "$work/reader.img"
reader=$pid
if started reader; then
    "$CLI" write --drive "$work/drive" "$work/other.img" >"$work/writer.out" 2>"$work/writer.err"
    status=$?
    [ "$status" -eq 1 ] || fail "a write on a drive being read gave exit $status, wanted 1"
    kill -0 "$reader" 2>/dev/null || fail "the write did not fail at once: the read had ended"
    has writer "Ooops!!! An Error: The drive $work/drive is in use by another program"
    lacks writer "Image Writting Completed"
    same "$work/original" "$work/drive"
fi
finished reader "$reader" 0
has reader "Done: Image creation successful."
same "$work/original" "$work/reader.img"

# A read, and the self-extracting image's write, while a write runs: both
# fail at once; the write puts its whole image on the disk.
mkdir "$work/sfx"
cp "$SFX" "$work/sfx/SFX.exe"
(cd "$work/sfx" && "$CLI" read --drive "$work/original" disk.exe >/dev/null 2>&1) ||
    fail "the self-extracting image could not be made"
slow writer "$work/drive" 2 "$CLI" write --drive "$work/drive" "$work/other.img"
writer=$pid
if started writer; then
    "$CLI" read --drive "$work/drive" "$work/during-write.img" >"$work/reader.out" 2>"$work/reader.err"
    status=$?
    [ "$status" -eq 1 ] || fail "a read on a drive being written gave exit $status, wanted 1"
    has reader "Ooops!!! An Error: The drive $work/drive is in use by another program"
    lacks reader "Image creation successful."
    "$work/sfx/disk.exe" --drive "$work/drive" --yes >"$work/stub.out" 2>"$work/stub.err"
    status=$?
    [ "$status" -eq 1 ] || fail "the stub's write on a drive being written gave exit $status, wanted 1"
    has stub "Ooops!!! An Error: The drive $work/drive is in use by another program"
    kill -0 "$writer" 2>/dev/null || fail "the second jobs did not fail at once: the write had ended"
fi
finished writer "$writer" 0
same "$work/other.img" "$work/drive"

# Two reads of one drive at once share it, and both get the whole disk.
cp "$work/original" "$work/drive"
slow first "$work/drive" 1 "$CLI" read --drive "$work/drive" "$work/first.img"
first=$pid
started first
slow second "$work/drive" 1 "$CLI" read --drive "$work/drive" "$work/second.cim"
second=$pid
finished first "$first" 0
finished second "$second" 0
same "$work/original" "$work/first.img"
"$CLI" write --drive "$work/other.img" "$work/second.cim" >/dev/null 2>&1 ||
    fail "the second read's image could not be written back"
same "$work/original" "$work/other.img"

finish
