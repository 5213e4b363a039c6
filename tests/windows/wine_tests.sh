#!/bin/sh
# Runs the Windows programs of one architecture under Wine as a user would,
# one line per case, checking the exit status, the output and the files.
# Drive A: is a link named a:: in the prefix's dosdevices that points at a
# file of this test; no case ever reaches a physical drive.
#
# Usage: wine_tests.sh BIN_DIR BITS   (BITS is 32 or 64)
BIN=${1:?usage: wine_tests.sh BIN_DIR BITS}
BITS=${2:?usage: wine_tests.sh BIN_DIR BITS}
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/wine_env.sh"

CLI="$BIN/mirvel-cli.exe"
SFX="$BIN/SFX.exe"
PROBE="$BIN/mirvel-win-probe.exe"
PROBE_GUI="$BIN/mirvel-win-probe-gui.exe"
DIALOG="$BIN/Mirvel.exe"
for program in "$CLI" "$SFX" "$PROBE" "$PROBE_GUI" "$DIALOG"; do
    if [ ! -f "$program" ]; then
        echo "FAIL: $program is missing; build it with scripts/build-windows.sh"
        exit 1
    fi
done

work=$(mktemp -d) || exit 1
dosdevices="$WINEPREFIX/dosdevices"
trap 'remove_drive_links; chattr -i "$work/locked-drive" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS PROGRAM ARGS...: runs PROGRAM under Wine in the work
# directory, output to out and err.
expect() {
    want=$1; shift
    timeout 300 wine "$@" >out 2>err
    got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $*"
}
stdout_has() { grep -qF -- "$1" out || fail "stdout lacks '$1'"; }
stderr_has() { grep -qF -- "$1" err || fail "stderr lacks '$1'"; }
stderr_lacks() { grep -qF -- "$1" err && fail "stderr has '$1'"; }
# stderr_is TEXT: standard error is exactly one line, TEXT.
stderr_is() { printf '%s\r\n' "$1" | cmp -s - err || fail "stderr is not just '$1': $(cat err)"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
# blank NAME: a fresh drive of zeros standing in for an empty disk.
blank() { head -c 1474560 /dev/zero >"$1"; }

# link_drive LETTER FILE: drive LETTER's device is FILE of this test.
link_drive() {
    remove_drive_links
    ln -s "$work/$2" "$dosdevices/$1::"
    [ "$(readlink "$dosdevices/$1::")" = "$work/$2" ] || {
        echo "FAIL: cannot point drive $1: at $2"
        exit 1
    }
}

# system_text CODE: the system's own text for an error code.
system_text() {
    timeout 300 wine "$PROBE" message "$1" | tr -d '\r'
}

head -c 1474560 /dev/urandom >drive
head -c 1474560 /dev/urandom >other-drive
head -c 20480 drive >short-drive
cp drive drive.before
blank untouched
# What libbzip2 makes of the drive with the settings of a compressed image.
{ bzip2 -9 -c drive; printf CIM; } >reference.cim

# The programs really run, and as BITS-bit programs: Wine may end silently
# with status 0 when it cannot start one.
expect 0 "$PROBE" platform;        stdout_has "platform win9x=0 bits=$BITS"
expect 0 "$CLI" --help;            stdout_has "Usage: mirvel-cli read"
stdout_has 'else \\.\A:)'
expect 0 "$SFX" --help;            stdout_has 'else A:)'
cp "$PROBE" "$win98_probe"
expect 0 "$win98_probe" platform;  stdout_has "platform win9x=1 bits=$BITS"

# Reading drive A:, byte for byte.
link_drive a drive
expect 0 "$CLI" read a.img
same drive a.img
stdout_has "Reseting Drive."
stdout_has "Reading Floppy [   9 KB   0%]"
stdout_has "Reading Floppy [1440 KB 100%]"
stderr_has "Done: Image creation successful."
stdout_has "SHA-256: $(sha256sum drive | cut -d' ' -f1)"
# Progress into a file is plain lines, with no code for a terminal.
grep -q "$(printf '\033')" out && fail "the progress in a file holds an escape code"
sed 's/\r$//' out | grep -q "$(printf '\r')" && fail "the progress in a file redraws its line"

# A compressed image is the same bytes that libbzip2 makes on Linux, and a
# self-extracting image is SFX.exe from the current directory with it.
expect 0 "$CLI" read a.cim
same reference.cim a.cim
cp "$SFX" SFX.exe
expect 0 "$CLI" read disk.exe
stderr_has "Done: Image creation successful."
cmp -s -n "$(stat -c %s SFX.exe)" SFX.exe disk.exe || fail "disk.exe does not start with SFX.exe"

# Writing each kind of image back onto drive A:.
for image in a.img a.cim; do
    blank written; link_drive a written
    expect 0 "$CLI" write "$image"
    stdout_has "Writing Floppy [1440 KB 100%]"
    stdout_has "Verifying Floppy [1440 KB 100%]"
    stderr_has "Done!: Image Writting Completed"
    stdout_has "SHA-256: $(sha256sum drive | cut -d' ' -f1)"
    same drive written
done
# Names outside the ANSI code page, from the command line: each kind of
# image read, written back and (the self-extracting one) started under such
# a name, byte for byte.
unicode="Mein Disk ä ü 日本"
for image in "$unicode.img" "$unicode.cim" "$unicode.exe"; do
    link_drive a drive
    expect 0 "$CLI" read "$image"
    stderr_has "Done: Image creation successful."
    [ -f "$image" ] || fail "read made no file named $image: $(ls)"
    if [ "$image" != "$unicode.exe" ]; then
        blank written; link_drive a written
        expect 0 "$CLI" write "$image"
        stderr_has "Done!: Image Writting Completed"
        same drive written
    fi
done
same drive "$unicode.img"
same reference.cim "$unicode.cim"
expect 0 "./$unicode.exe" --extract "$unicode extracted.img"
same drive "$unicode extracted.img"
# A missing image is named as it was given.
expect 1 "$CLI" write "$unicode missing.img"
stderr_has "$unicode missing.img"

# The hashes of the disk each kind of image carries, as on Linux.
expect 0 "$CLI" hash a.img a.cim disk.exe
[ "$(grep -c "SHA-256  $(sha256sum drive | cut -d' ' -f1)" out)" -eq 3 ] ||
    fail "hash gave another SHA-256 than sha256sum: $(cat out)"
stdout_has "MD5      $(md5sum drive | cut -d' ' -f1)"
expect 0 ./disk.exe --extract extracted.img
same drive extracted.img
blank written; link_drive a written
expect 0 ./disk.exe --yes
stderr_has "Done!: Image Writting Completed"
same drive written

# A rescue of drive A: reads every sector and keeps a map that says so; run
# again, it resumes from the map and reads nothing more.  A map of another
# disk size is refused.
link_drive a drive
expect 0 "$CLI" read --rescue rescued.img
same drive rescued.img
stdout_has "Rescued 2,880 of 2,880 sectors"
grep -q "^0x00000000  0x00168000  +" rescued.img.map || fail "the rescue's map: $(cat rescued.img.map)"
link_drive a other-drive
expect 0 "$CLI" read --rescue rescued.img
same drive rescued.img
expect 0 "$CLI" read --rescue rescued.cim
[ -f rescued.cim.map ] && [ ! -e rescued.cim.part ] || fail "the compressed rescue left $(ls rescued.cim*)"
printf '# Mapfile\n0x0 ? 1\n0x0 0xB4000 ?\n' >half.map
expect 1 "$CLI" read --rescue --map half.map rescued.img
stderr_has "rescued.img is 1474560 bytes long, longer than the disk of 737280 bytes"

# A write to a missing drive A: reports the failed open.
not_found=$(system_text 2)
[ -n "$not_found" ] || fail "no system text for ERROR_FILE_NOT_FOUND"
remove_drive_links
expect 1 "$CLI" write a.img
stderr_has "Ooops!!! An Error: The drive A: cannot be used: $not_found"
stderr_has "Nothing was written to the disk."

# The drive list: drive letters that Windows reports as floppy drives (a
# folder link a: beside the device link a::, seen by Wine's mount manager
# when it starts), by the names people know them by.
remove_drive_links
ln -s "$work" "$dosdevices/a:"; ln -s "$work/drive" "$dosdevices/a::"
ln -s "$work" "$dosdevices/b:"; ln -s "$work/other-drive" "$dosdevices/b::"
wineserver -k 2>/dev/null
expect 0 "$PROBE" drives
printf 'A:\tfloppy drive\t\\\\.\\A:\nB:\tfloppy drive\t\\\\.\\B:\n' >drives.expected
tr -d '\r' <out | cmp -s - drives.expected || fail "the drive list reads: $(cat out)"
remove_drive_links
wineserver -k 2>/dev/null
expect 0 "$PROBE" drives
[ -s out ] && fail "with no drive letters the drive list reads: $(cat out)"

# Another drive letter through --drive.
link_drive b other-drive
expect 0 "$CLI" read --drive '\\.\B:' b.img
same other-drive b.img
# A drive letter alone names its volume.
expect 0 "$CLI" read --drive b: b2.img
same other-drive b2.img

# B: as a 5.25-inch high-density drive: its 1.2 MB disk is read whole and
# written back whole, and a 1.44 MB image is refused before the first
# sector, naming both formats.
head -c 1228800 /dev/urandom >five-inch-drive
head -c 1228800 /dev/urandom >five-inch.img
link_drive b five-inch-drive
expect 0 "$CLI" read --drive B: five-read.img
same five-inch-drive five-read.img
stderr_has "1.2 MB, 5.25-inch high density (2400 sectors)"
expect 0 "$CLI" write --drive B: five-inch.img
same five-inch.img five-inch-drive
cp five-inch-drive five-before
expect 1 "$CLI" write --drive B: a.img
stderr_has "The image is a disk of 1.44 MB, 3.5-inch high density, but the disk in the drive is 1.2 MB, 5.25-inch high density."
same five-before five-inch-drive

# A drive that may be read but not written (an immutable file, which not
# even root may open for writing) is still read; a write says that
# administrator rights may be needed.
cp drive locked-drive
if chattr +i locked-drive 2>/dev/null; then
    link_drive a locked-drive
    expect 0 "$CLI" read locked.img
    same drive locked.img
    expect 1 "$CLI" write a.img
    stderr_has "administrator rights"
    chattr -i locked-drive
else
    echo "skipped: this file system cannot make a file unwritable (chattr +i)"
fi

# A drive of 40 sectors is no disk of any format: refused with its size,
# nothing read.
link_drive a short-drive
expect 1 "$CLI" read short.img
stderr_has "holds 20,480 bytes, which is the size of none of the formats"
stderr_lacks "Image creation successful"
[ ! -e short.img ] || fail "a drive of no format's size gave short.img"

# No drive A: at all: the system's own text for the failed open.
remove_drive_links
expect 1 "$CLI" read none.img
stderr_has "Ooops!!! An Error: The drive A: cannot be used: $not_found"
stderr_has "Nothing was read: none.img is left as it was."
[ ! -e none.img ] || fail "a read that got no sector left none.img"

# The errors a person meets at the drive come with what to do, after the
# system's own text.
expect 0 "$PROBE" show-error 5;   stderr_has "$(system_text 5)"; stderr_has "administrator rights"
expect 0 "$PROBE" show-error 21;  stderr_has "no disk in the drive"
expect 0 "$PROBE" show-error 19;  stderr_has "write-protected"
expect 0 "$PROBE" show-error 32;  stderr_has "The drive A: is in use by another program"

# A drive's failure report in a console program prints one line and waits on nothing;
# a code without a system text shows nothing.
expect 0 "$PROBE" show-error 2;           stderr_is "Ooops!!! An Error: $not_found"
expect 0 "$PROBE" show-error 0x20001234;  stdout_has "show-error returned"
[ -s err ] && fail "a code without text was shown: $(cat err)"

# In a windowed program it is an ownerless box (no owner window, OK button,
# error icon), and nothing on stderr; Wine's relay trace shows the
# call, and without a display the box returns at once.
export WINEDEBUG=-all,+relay
expect 0 "$PROBE_GUI" show-error 2
export WINEDEBUG=-all
stdout_has "show-error returned"
grep -F 'Call user32.MessageBoxA(00000000,' err | grep -F "\"$not_found\"," |
    grep -qF '"Ooops!!! An Error",00000010)' || fail "no ownerless MessageBoxA in: $(grep -F MessageBoxA err)"
stderr_lacks "Ooops!!! An Error: "

# Mirvel.exe answers a command line it does not understand with its usage
# box and status 2, before any window of its own.
export WINEDEBUG=-all,+relay
for arguments in --drive --drive= --bogus "--drive B: extra"; do
    # shellcheck disable=SC2086 # each case is split into its words
    expect 2 "$DIALOG" $arguments
    grep -aF 'Call user32.MessageBoxA(00000000,' err | grep -qF '"Usage: Mirvel [--drive DRIVE]' ||
        fail "no usage box for Mirvel.exe $arguments: $(grep -aF 'Call user32.MessageBoxA' err)"
done
export WINEDEBUG=-all

# The Windows 9x backend where VWIN32 does not exist: every transfer fails
# cleanly, and drive A: is not touched.
link_drive a drive
expect 0 "$PROBE" win9x;           stdout_has "win9x read=1 write=1 buffer=untouched"
same drive.before drive

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed ($BITS-bit)"
