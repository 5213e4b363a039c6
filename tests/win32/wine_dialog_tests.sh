#!/bin/sh
# Runs Mirvel.exe's dialog under Wine on a virtual X display, as a person
# would: mirvel-dialog-driver.exe, a second Win32 program in the same
# prefix, starts the dialog program, finds the dialog by its caption and
# presses its buttons (tests/win32/dialog_driver.h and the scenario
# families in driver_*.cpp).  This script sets up the drive for each case
# and checks the files byte for byte.
#
# Drive A: is a link named a:: in the prefix's dosdevices that points at a
# file of this test.  On 64-bit Wine, whose programs are processes of this
# machine's own architecture, the test's LD_PRELOAD libraries make that
# file a damaged disk (SECTORS that cannot be read) or one that holds the
# job up mid-read until the test lets it go, so that the dialog can be seen
# and worked mid-read.  Mirvel-answered.exe is
# Mirvel.exe with a stand-in file dialog (32-bit Wine's common file dialog
# hangs now and then under an emulated CPU); the 64-bit run opens the real
# common file dialog too.
#
# Usage: wine_dialog_tests.sh BIN_DIR BITS SLOW_DRIVE_LIB BAD_DRIVE_LIB
# (BITS is 32 or 64), with DISPLAY naming an X server (ctest runs it under
# xvfb-run).
usage="usage: wine_dialog_tests.sh BIN_DIR BITS SLOW_DRIVE_LIB BAD_DRIVE_LIB"
BIN=${1:?$usage}
BITS=${2:?$usage}
SLOW=${3:?$usage}
BAD=${4:?$usage}
display=${DISPLAY:?wine_dialog_tests.sh needs an X display}
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/../windows/wine_env.sh"
export DISPLAY="$display"

for program in Mirvel.exe Mirvel-answered.exe mirvel-dialog-driver.exe SFX.exe; do
    if [ ! -f "$BIN/$program" ]; then
        echo "FAIL: $BIN/$program is missing; build it with scripts/build-windows.sh"
        exit 1
    fi
done

work=$(mktemp -d) || exit 1
dosdevices="$WINEPREFIX/dosdevices"
cleanup() {
    remove_drive_links
    # The dialog's windows belong to this display: the prefix's programs
    # end with it, so that the headless tests start afresh.
    wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
cp "$BIN/Mirvel.exe" "$BIN/Mirvel-answered.exe" "$BIN/mirvel-dialog-driver.exe" "$BIN/SFX.exe" .
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
# hash_shown FILE: the last scenario's completion box gave FILE's SHA-256.
hash_shown() {
    grep -q "^SHA-256: $(sha256sum "$1" | cut -d' ' -f1)" out ||
        fail "no completion box showed the SHA-256 of $1"
}
blank() { head -c 1474560 /dev/zero >"$1"; }

# rescued IMAGE SECTOR...: IMAGE is the drive with those sectors zeros, and
# its map beside it names exactly those sectors bad ('-').
rescued() {
    image=$1; shift
    cp drive expected-rescue
    for sector in "$@"; do
        dd if=/dev/zero of=expected-rescue bs=512 seek="$sector" count=1 conv=notrunc 2>/dev/null
    done
    same expected-rescue "$image"
    if [ ! -f "$image.map" ]; then
        fail "no map $image.map beside the rescued image"
        return
    fi
    bad_sectors=$(ddrescuelog -l- -b512 "$image.map" | tr '\n' ' ')
    [ "$bad_sectors" = "$* " ] || fail "$image.map names the bad sectors \"$bad_sectors\", wanted \"$* \""
}

# drive FILE: drive A: is FILE of this test.
drive() {
    remove_drive_links
    ln -s "$work/$1" "$dosdevices/a::"
}

# A 64-bit driver starts straight in 64-bit Wine, without the 32-bit
# loader's detour through the emulated CPU.
loader=wine
if [ "$BITS" = 64 ] && [ -x /usr/lib/wine/wine64 ]; then
    loader=/usr/lib/wine/wine64
fi

# dialog SCENARIO ARGS...: one scenario of the driver; its own checks print
# FAIL lines and give a non-zero status.
dialog() {
    timeout 600 "$loader" mirvel-dialog-driver.exe "$@" >out 2>err
    status=$?
    cat out
    [ "$status" -eq 0 ] || fail "driver $1 ended with status $status: $(grep -v '^FAIL' out | tail -n 3) $(tail -n 3 err)"
}

# held SECTORS SCENARIO ARGS...: the scenario with drive A: ("drive")
# giving its first SECTORS sectors, then holding every transfer past them
# until the file "go" exists.
held() {
    sectors=$1; shift
    rm -f go
    LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$work/drive" MIRVEL_SLOW_DRIVE_MS=0 \
        MIRVEL_SLOW_DRIVE_HOLD="$((sectors * 512)):$work/go" dialog "$@"
}

# damaged SECTORS SCENARIO ARGS...: the scenario with those sectors of drive
# A: ("drive") unreadable.
damaged() {
    bad=$1; shift
    LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$work/drive" MIRVEL_BAD_SECTORS="$bad" dialog "$@"
}

wineserver -k 2>/dev/null
head -c 1474560 /dev/urandom >drive
head -c 20480 drive >short-drive
# What libbzip2 makes of the drive with the settings of a compressed image.
{ bzip2 -9 -c drive; printf CIM; } >reference.cim

# The dialog as it opens, and Start and Write without a path.
dialog idle Mirvel.exe

# Browse: the image kind follows the chosen name; cancelling clears it.
dialog kinds Mirvel-answered.exe

# Reading drive A: into each kind of image through the buttons.
drive drive
dialog read Mirvel-answered.exe a.img a.cim a.exe
same drive a.img
hash_shown drive
same reference.cim a.cim
cmp -s -n "$(stat -c %s SFX.exe)" SFX.exe a.exe || fail "a.exe does not start with SFX.exe"
if [ "$BITS" = 64 ]; then
    # Once through the real common file dialog.
    dialog read Mirvel.exe real.img
    same drive real.img
fi

# Writing each kind back onto a blank drive through the buttons.
for image in a.img a.cim; do
    blank written
    drive written
    dialog write Mirvel-answered.exe "$image"
    same drive written
    hash_shown drive
done

# Names outside the ANSI code page through the dialog: read into an image
# and a compressed image of such a name, and written back; the path fields
# and the question show the name as it is.
unicode="Mein Disk ä ü 日本"
drive drive
dialog read Mirvel-answered.exe "$unicode.img" "$unicode.cim"
same drive "$unicode.img"
same reference.cim "$unicode.cim"
for image in "$unicode.img" "$unicode.cim"; do
    blank written
    drive written
    dialog write Mirvel-answered.exe "$image"
    same drive written
done
if [ "$BITS" = 64 ]; then
    # Once through the real common file dialog.
    drive drive
    dialog read Mirvel.exe "$unicode real.img"
    same drive "$unicode real.img"
fi

# Every No to the question before a write leaves the disk byte for byte as
# it was.
blank zeros.img
cp drive untouched-drive
drive untouched-drive
dialog no Mirvel-answered.exe zeros.img
same drive untouched-drive

# Enter, Space and every mnemonic from every place of the keyboard, an
# existing file chosen for the Read group too: only Write's own Enter and
# Space ask before writing, only Start's and Alt+S before replacing the
# file, each question is answered No, and the disk and the file stay byte
# for byte as they were.
drive untouched-drive
head -c 1474560 /dev/urandom >kept.img
cp kept.img kept-copy.img
dialog sweep Mirvel-answered.exe zeros.img kept.img
same drive untouched-drive
same kept.img kept-copy.img

# Start over an existing image: every No keeps it byte for byte, Yes
# replaces it with the disk.
drive drive
head -c 1474560 /dev/urandom >earlier.img
cp earlier.img earlier-copy.img
dialog replace Mirvel-answered.exe earlier.img no
same earlier.img earlier-copy.img
dialog replace Mirvel-answered.exe earlier.img yes
same drive earlier.img

# Where Browse opens: the start directory, the folder of the field's image,
# the last image's; never the folder of the drive "Other..." chose.
mkdir -p drives
cp drive drives/other.bin
dialog folders Mirvel-answered.exe drives/other.bin
if [ "$BITS" = 64 ]; then
    # The system's own file dialogs, which remember the last folder used.
    dialog folders Mirvel.exe drives/other.bin
    # The Write group's Browse is the system's open dialog: every image
    # kind and all files, a missing name refused, a .vfd image written.
    cp drive disk.vfd
    blank written
    drive written
    dialog open-browse Mirvel.exe disk.vfd missing.img
    same disk.vfd written
    drive drive
fi

# The verify box: a write without the read back and one with it, the
# choice kept for the next start.
blank written
drive written
dialog verify Mirvel-answered.exe a.img
same drive written
hash_shown drive

# The keyboard's place shows on the image buttons.
dialog focus Mirvel.exe

# The self-extracting image, started as Explorer starts it: its question
# and its result in message boxes.
blank written
drive written
dialog sfx-no a.exe
blank untouched
same untouched written
dialog sfx-yes a.exe
same drive written
hash_shown drive

# A drive of no format's size: the refusal in an ownerless box, nothing
# read, and the dialog usable afterwards.
drive short-drive
dialog read-error Mirvel-answered.exe short.img "holds 20,480 bytes, which is the size of none of the formats"
[ -e short.img ] && fail "a drive of no format's size gave short.img"

# The drive chooser: drives A: and B: as Windows reports floppy drives (a
# letter's folder link a: beside its device link a::, seen by Wine's mount
# manager when it starts); B: chosen and read, remembered, "Other...".
remove_drive_links
ln -s "$work" "$dosdevices/a:"
ln -s "$work/drive" "$dosdevices/a::"
ln -s "$work" "$dosdevices/b:"
ln -s "$work/b-drive" "$dosdevices/b::"
head -c 1474560 /dev/urandom >b-drive
wineserver -k 2>/dev/null
dialog chooser Mirvel-answered.exe from-b.img drive
same b-drive from-b.img
remove_drive_links
wineserver -k 2>/dev/null

if [ "$BITS" = 64 ]; then
    # A sector that cannot be read (EIO, which Wine reports as "not ready"):
    # the system's report, the same way.
    # The read first offers to go on as a rescue; No keeps the sectors read
    # as a plain read does, with the map that says the read is unfinished.
    drive drive
    damaged 40 read-error Mirvel-answered.exe bad.img 21
    [ "$(stat -c %s bad.img 2>/dev/null)" = 20480 ] && cmp -s -n 20480 drive bad.img ||
        fail "bad.img is not the 40 sectors read before the bad one"
    grep -q '^0x00000000  0x00005000  +' bad.img.map 2>/dev/null ||
        fail "No to the offer of a rescue left no map of the 40 sectors read beside bad.img"

    # A rescue from the dialog by keyboard alone, of a drive with three bad
    # sectors; then the offer after a read error answered Yes.
    damaged 40,41,1000 rescue Mirvel-answered.exe rescued.img
    rescued rescued.img 40 41 1000
    damaged 40,41,1000 offer Mirvel-answered.exe offered.img
    rescued offered.img 40 41 1000
    # Resumed on a drive whose only bad sector is one the first rescue had
    # read: only the sectors not yet rescued are read, and the image is
    # whole.
    damaged 100 resume Mirvel-answered.exe rescued.img
    same drive rescued.img
    ddrescuelog -D rescued.img.map 2>/dev/null || fail "rescued.img.map does not say every sector is rescued"

    # A read started by Alt+S from Browse: the keyboard on Cancel, where a
    # real Space cancels it.
    held 720 busy-focus Mirvel-answered.exe busy.img 720 go
    [ -e busy.img ] && fail "busy-focus left the unfinished busy.img"

    # Cancel, the close box and Escape while the drive holds the job up at a
    # quarter of the disk; the unfinished image is removed.
    for scenario in cancel close escape; do
        held 720 "$scenario" Mirvel-answered.exe stalled.img 720 go
        [ -e stalled.img ] && fail "$scenario left the unfinished stalled.img"
    done
    # The close box mid-rescue: the rescue stops and keeps what it read.
    held 720 close-rescue Mirvel-answered.exe closed.img 720 go
    cmp -s -n "$((720 * 512))" drive closed.img || fail "closed.img lacks the sectors read before the close"
    [ "$(ddrescuelog -l+ -b512 closed.img.map 2>/dev/null | wc -l)" -ge 720 ] ||
        fail "closed.img.map does not keep the sectors read before the close"
else
    echo "skipped on 32-bit Wine: a damaged and a held drive (LD_PRELOAD libraries of this machine's architecture): the read error, the rescues from the dialog, Cancel, close and Escape mid-read"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all dialog cases passed ($BITS-bit)"
