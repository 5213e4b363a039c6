#!/bin/sh
# Runs mirvel-cli and SFX.exe as a user would: one line per case, checking
# the exit status, the messages and the files (with cmp).
# Usage: end_to_end.sh CLI SFX
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
CLI=${1:?usage: end_to_end.sh path/to/mirvel-cli path/to/SFX.exe}
SFX=${2:?usage: end_to_end.sh path/to/mirvel-cli path/to/SFX.exe}
# Some cases run in other directories: the programs are named absolutely.
CLI=$(absolute "$CLI")
SFX=$(absolute "$SFX")

# in_dir DIR COMMAND...: runs the command with DIR as its current directory.
in_dir() { (cd "$1" && shift && "$@"); }
# blank NAME: a fresh drive of zeros standing in for an empty disk.
blank() { head -c 1474560 /dev/zero >"$work/$1"; }

head -c 1474560 /dev/urandom >"$work/drive"
head -c 20480 "$work/drive" >"$work/short-drive"

# Usage.
expect 0 "$CLI" --help;                         stdout_has "Usage: mirvel-cli read"
stdout_has "mirvel-cli write [--drive PATH] [--no-verify] IMAGE"
expect 2 "$CLI" write;                          stderr_has "the IMAGE file is missing"
expect 2 "$CLI" write a.img b.img;              stderr_has "only one IMAGE"
expect 2 "$CLI";                                stderr_has "no command given"
expect 2 "$CLI" read;                           stderr_has "the IMAGE file is missing"
expect 2 "$CLI" read a.img b.img;               stderr_has "only one IMAGE"
expect 2 "$CLI" read a.img --drive;             stderr_has "--drive needs a path"
expect 2 "$CLI" read --speed=2 a.img;           stderr_has "unknown option '--speed=2'"
expect 2 "$CLI" format a.img;                   stderr_has "unknown command 'format'"
expect 0 "$CLI" --version;                      stdout_has "mirvel-cli (Mirvel) "
expect 0 "$CLI" read --version "$work/v.img";   absent "$work/v.img"

# Reading.
expect 0 "$CLI" read --drive "$work/drive" "$work/a.img"
same "$work/drive" "$work/a.img"
stdout_has "Reseting Drive."
stdout_has "Reading Floppy [1440 KB 100%]"
stderr_has "Done: Image creation successful."

MIRVEL_DRIVE="$work/drive" expect 0 "$CLI" read "$work/env.img"
same "$work/drive" "$work/env.img"

expect 0 "$CLI" read --drive "$work/drive" "$work/noext"
same "$work/drive" "$work/noext"

# A file whose size is no disk's stands in for no drive: refused with its
# size, nothing made.  (A drive that ends mid-read: data_safety.sh.)
expect 1 "$CLI" read --drive "$work/short-drive" "$work/short.img"
stderr_has "Ooops!!! An Error: The file $work/short-drive, standing in for a drive, holds 20,480 bytes"
absent "$work/short.img"
grep -qF "Image creation successful" "$work/err" && fail "a failed read claimed success"

expect 1 "$CLI" read --drive "$work/no-drive" "$work/none.img"
stderr_has "Ooops!!! An Error: The drive $work/no-drive cannot be used: No such file or directory"

expect 1 "$CLI" read --drive "$work/drive" "$work/no-dir/a.img"
stderr_has "File Error: Unable to create file."

if [ -e /dev/full ]; then
    expect 1 "$CLI" read --drive "$work/drive" /dev/full
    stderr_has "File Error: Unable to write the image file /dev/full: No space left on device."
fi

# Ctrl-C: the target is a FIFO, so the job waits at its creation until a
# reader comes; the interrupt arrives first, and the job cancels at its
# first test of the running flag.
mkfifo "$work/fifo.img"
"$CLI" read --drive "$work/drive" "$work/fifo.img" >"$work/out" 2>"$work/err" &
pid=$!
sleep 1
kill -INT "$pid"
cat "$work/fifo.img" >/dev/null
wait "$pid"
status=$?
[ "$status" -eq 130 ] || fail "Ctrl-C gave exit $status, wanted 130"
stderr_has "Alert!: Operation Cancelled."
[ -p "$work/fifo.img" ] || fail "a cancelled read removed a pipe it did not create"

# Compressed images: one bzip2 stream, byte for byte what bzip2 -9 makes,
# then "CIM".
{ bzip2 -9 -c "$work/drive"; printf CIM; } >"$work/ref.cim"
expect 0 "$CLI" read --drive "$work/drive" "$work/a.cim"
same "$work/ref.cim" "$work/a.cim"
stdout_has "Compressing Image ..."
stderr_has "Done: Image creation successful."
[ -z "$(ls -A "$work/mirvel-$(id -u)")" ] || fail "a job left files in the temporary directory"

# Writing: raw, compressed by Mirvel, compressed by another tool under any
# name, and a raw image longer than a disk.
blank w1; expect 0 "$CLI" write --drive "$work/w1" "$work/a.img"; same "$work/drive" "$work/w1"
stdout_has "Writing Floppy [1440 KB 100%]"
stderr_has "Done!: Image Writting Completed"
blank w2; expect 0 "$CLI" write --drive "$work/w2" "$work/a.cim"; same "$work/drive" "$work/w2"
stdout_has "Unpacking Image ..."
cp "$work/ref.cim" "$work/other-tool.img"
blank w3; MIRVEL_DRIVE="$work/w3" expect 0 "$CLI" write "$work/other-tool.img"; same "$work/drive" "$work/w3"
{ cat "$work/drive"; head -c 4096 /dev/urandom; } >"$work/long.img"
blank w4; expect 0 "$CLI" write --drive "$work/w4" "$work/long.img"; same "$work/drive" "$work/w4"

# Images that are refused before the first sector: the floppy stays blank.
blank untouched
head -c 300000 "$work/ref.cim" >"$work/cut.cim"; printf CIM >>"$work/cut.cim"
{ head -c 1000 "$work/ref.cim"; head -c 5000 /dev/urandom; tail -c +6001 "$work/ref.cim"; } >"$work/corrupt.cim"
{ head -c 1474557 "$work/drive"; printf CIM; } >"$work/raw-ending-in-cim.img"
printf CIM >"$work/only-cim.cim"
head -c 1474559 "$work/drive" >"$work/short.img"
head -c 1474048 "$work/drive" | bzip2 -9 >"$work/short-content.cim"; printf CIM >>"$work/short-content.cim"
for bad in cut.cim corrupt.cim raw-ending-in-cim.img only-cim.cim; do
    blank w; expect 1 "$CLI" write --drive "$work/w" "$work/$bad"; same "$work/untouched" "$work/w"
    stderr_has "Corrupt Compressed Image: Unable to decompress the Image file"
done
for bad in short.img short-content.cim; do
    blank w; expect 1 "$CLI" write --drive "$work/w" "$work/$bad"; same "$work/untouched" "$work/w"
    stderr_has "Invalide Image: Invalid Image File Please Make sure file is valid!!!"
done
blank w; expect 1 "$CLI" write --drive "$work/w" "$work/no-such.img"; same "$work/untouched" "$work/w"
stderr_has "Unable to open: Invalid Image File Please Make sure file is valid!!!"

# Self-extracting images: mirvel-cli looks for SFX.exe in its current
# directory; the image unpacks itself or writes itself onto a drive.
mkdir "$work/sfx" "$work/nostub"
cp "$SFX" "$work/sfx/SFX.exe"
expect 0 in_dir "$work/sfx" "$CLI" read --drive "$work/drive" disk.exe
[ -x "$work/sfx/disk.exe" ] || fail "the self-extracting image is not executable"
stdout_has "Self-extracting image made with the stub $work/sfx/SFX.exe"
absent "$work/sfx/disk.cim"
expect 0 "$work/sfx/disk.exe" --extract "$work/extracted.img"; same "$work/drive" "$work/extracted.img"
blank w5; expect 0 "$work/sfx/disk.exe" --drive "$work/w5" --yes; same "$work/drive" "$work/w5"
stderr_has "Done!: Image Writting Completed"
blank w6; MIRVEL_DRIVE="$work/w6" expect 0 sh -c 'echo y | "$1"' sh "$work/sfx/disk.exe"; same "$work/drive" "$work/w6"
blank w7; expect 1 sh -c 'echo n | "$1" --drive "$2"' sh "$work/sfx/disk.exe" "$work/w7"; same "$work/untouched" "$work/w7"
stderr_has "Nothing was written to $work/w7."
expect 1 "$work/sfx/disk.exe" --drive "$work/w7" </dev/null; same "$work/untouched" "$work/w7"
expect 2 "$work/sfx/disk.exe" --extract x.img --yes; stderr_has "cannot go with --drive or --yes"
expect 0 "$SFX" --help;                         stdout_has "--extract FILE"
stdout_has '(default: $MIRVEL_DRIVE when set, else /dev/fd0)'
expect 0 "$SFX" --version;                      stdout_has "SFX.exe (Mirvel) "
expect 0 "$work/sfx/disk.exe" --version --yes;  stdout_has "disk.exe (Mirvel) "
expect 2 "$SFX" --extract "$work/plain.img";    stderr_has "it is not a self-extracting image"
absent "$work/plain.img"

# Without SFX.exe the disk is kept as a compressed image beside, and the
# user is told; an existing .cim of the user's is never overwritten.
printf mine >"$work/nostub/disk.cim"
expect 1 in_dir "$work/nostub" "$CLI" read --drive "$work/drive" disk.exe
stderr_has "mirvel-cli: Please Download A selfextracting Module form Aurthor website"
stderr_has "The disk's compressed image is kept as disk-1.cim."
same "$work/ref.cim" "$work/nostub/disk-1.cim"
[ "$(cat "$work/nostub/disk.cim")" = mine ] || fail "the user's disk.cim was changed"
absent "$work/nostub/disk.exe"
grep -qF "Image creation successful" "$work/err" && fail "a missing stub claimed success"

finish
