#!/bin/sh
# Runs one scenario of scenarios.sh: setup_NAME makes the disks on the host,
# QEMU boots the guest of prepare_guest.sh with them, guest_NAME runs
# mirvel-cli inside against the real drivers and reports what happened, and
# check_NAME compares that and the disk files with what should be.
# Usage: run_scenario.sh GUEST_DIR NAME      (exit 0 when every check held)
set -u
guest=${1:?usage: run_scenario.sh GUEST_DIR SCENARIO}
scenario=${2:?usage: run_scenario.sh GUEST_DIR SCENARIO}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d) || exit 1
monitor_reader=""
cleanup() {
    [ -z "$monitor_reader" ] || kill "$monitor_reader" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$work/guest/data"

# --- What setup_NAME uses -------------------------------------------------
drives=""
# random_disk NAME: a disk of random sectors, and NAME.orig, a copy to compare with.
random_disk() {
    head -c 1474560 /dev/urandom >"$work/$1"
    cp "$work/$1" "$work/$1.orig"
}
# formatted_disk NAME BYTES MFORMAT-OPTION...: a disk of BYTES whose boot
# sector mformat wrote for those options, random sectors after it, and
# NAME.orig.
formatted_disk() {
    name=$1 bytes=$2
    shift 2
    rm -f "$work/$name.boot"
    mformat -C -i "$work/$name.boot" "$@" :: || return 1
    { head -c 512 "$work/$name.boot"; head -c $((bytes - 512)) /dev/urandom; } >"$work/$name"
    rm -f "$work/$name.boot"
    cp "$work/$name" "$work/$name.orig"
}
# to_guest FILE: the guest finds a copy of the host's file as /data/FILE.
to_guest() { cp "$work/$1" "$work/guest/data/$1"; }
floppy_drive() { drives="$drives -drive if=floppy,index=0,format=raw,file=$work/$1"; }
protected_floppy_drive() { floppy_drive "$1"; drives="$drives,readonly=on"; }
# floppy_drive_type 144|288: the kind of drive (QEMU's floppy controller
# tells the guest through the CMOS, and takes the medium's format from the
# image's size).
floppy_drive_type() { drives="$drives -global isa-fdc.fdtypeA=$1"; }
# A drive without a disk; without the fallback QEMU would make it a 2.88 MB drive.
empty_floppy_drive() { drives="$drives -drive if=floppy,index=0 -global isa-fdc.fallback=144"; }
# usb_drive FILE [RULES]: a USB stick holding FILE; RULES is a blkdebug
# configuration in $work whose rules inject errors.
usb_drive() {
    file="$work/$1"
    [ $# -lt 2 ] || file="blkdebug:$work/$2:$file"
    drives="$drives -device qemu-xhci -drive if=none,id=usb0,format=raw,file=$file"
    drives="$drives -device usb-storage,drive=usb0${removable:+,removable=on}"
}
# removable_usb_drive FILE [RULES]: as usb_drive, a drive whose medium the
# monitor can change, as a USB floppy drive's disk.
removable_usb_drive() { removable=on usb_drive "$@"; }

# --- What check_NAME uses -------------------------------------------------
# The guest's report lines: "LABEL exit N", "LABEL out LINE", "LABEL err
# LINE", "LABEL file BYTES SHA256".
reported() { grep -qxF -- "$1" "$work/results"; }
expect_exit() { reported "$1 exit $2" || fail "$1 did not exit with $2: $(grep "^$1 exit" "$work/results")"; }
expect_err() { grep -F -- "$1 err " "$work/results" | grep -qF -- "$2" || fail "$1 did not say '$2'"; }
expect_no_err() { ! grep -F -- "$1 err " "$work/results" | grep -qF -- "$2" || fail "$1 said '$2'"; }
expect_out() { grep -F -- "$1 out " "$work/results" | grep -qF -- "$2" || fail "$1 did not print '$2'"; }
# expect_file LABEL HOSTFILE [BYTES]: the guest's file holds HOSTFILE (its
# first BYTES bytes), byte for byte.
expect_file() {
    if [ $# -ge 3 ]; then
        head -c "$3" "$work/$2" >"$work/expected"
    else
        cp "$work/$2" "$work/expected"
    fi
    reported "$1 file $(wc -c <"$work/expected") $(sha256sum <"$work/expected" | cut -d ' ' -f 1)" ||
        fail "$1's file differs from $2${3:+ (first $3 bytes)}: $(grep "^$1 file" "$work/results")"
}
expect_same() { cmp -s "$work/$1" "$work/$2" || fail "$1 differs from $2"; }

# --- The run --------------------------------------------------------------
# monitor COMMAND EXPECTED: gives QEMU's monitor the command, then waits up
# to 20 s until "info block" shows EXPECTED.
monitor() {
    printf '%s\ninfo block\n' "$1" >"$work/mon.in"
    tries=0
    until grep -qF -- "$2" "$work/monitor.log"; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || { fail "the monitor did not confirm '$1'"; return; }
        sleep 0.1
        printf 'info block\n' >"$work/mon.in"
    done
}

# answer ACTION ARGUMENT...: does what the guest asked for.
answer() {
    case $1 in
    change)  # change IMAGE [read-only]
        mode=${3:-read-write}
        monitor "change floppy0 $work/$2 raw $mode" ": $work/$2 (raw" ;;
    eject_usb)  # the USB drive's medium taken out
        monitor "eject usb0" "usb0: [not inserted]" ;;
    change_usb)  # change_usb IMAGE [RULES]: another medium in the USB drive
        file="$work/$2"
        [ $# -lt 3 ] || file="blkdebug:$work/$3:$file"
        monitor "change usb0 $file raw" "$work/$2" ;;
    *) fail "the guest asked for '$*'" ;;
    esac
    printf 'done\n' >"$work/ctl.in"
}

# answer_request "ACTION ARGUMENT...": the words of the request are the arguments.
answer_request() {
    # shellcheck disable=SC2086
    answer $1
}

# shellcheck source-path=SCRIPTDIR source=scenarios.sh
. "$here/scenarios.sh"
"setup_$scenario" || { echo "no scenario $scenario"; exit 1; }

# The scenario's files join the guest's own as a second archive.
{
    cat "$guest/initramfs.cpio"
    (cd "$work/guest" && find . | cpio -o -H newc --quiet)
} >"$work/initrd"
mkfifo "$work/ctl.in" "$work/ctl.out" "$work/mon.in" "$work/mon.out"
cat "$work/mon.out" >"$work/monitor.log" &
monitor_reader=$!
# Held open so that the reader below sees no end of the control line before
# the line that says QEMU has ended.
exec 5<>"$work/ctl.out"
started=$(date +%s)
(
    # mitigations=off: without page-table isolation a system call does not
    # flush the emulated CPU's TLB, which makes the guest much faster.
    # shellcheck disable=SC2086
    timeout 150 qemu-system-x86_64 -nodefaults -machine pc -accel tcg -m 256 -no-reboot \
        -display none -kernel "$guest/kernel/vmlinux" -initrd "$work/initrd" \
        -append "console=ttyS0 quiet panic=-1 mitigations=off mirvel_scenario=$scenario" \
        -serial "file:$work/console.log" \
        -chardev "pipe,id=ctl,path=$work/ctl" -serial chardev:ctl \
        -chardev "pipe,id=mon,path=$work/mon" -mon chardev=mon,mode=readline \
        $drives
    echo "qemu exit $?" >"$work/ctl.out"
) &
qemu_job=$!
: >"$work/results"
while IFS= read -r line; do
    line=$(printf '%s' "$line" | tr -d '\r')
    printf '%s\n' "$line" >>"$work/results"
    case $line in
    "ask "*) answer_request "${line#ask }" ;;
    "qemu exit "*) break ;;
    esac
done <"$work/ctl.out"
exec 5>&-
wait "$qemu_job"
echo "$scenario: QEMU ran $(($(date +%s) - started)) s"

if ! reported "end $scenario" || ! reported "qemu exit 0"; then
    fail "the guest did not finish the scenario"
    echo "--- guest console"; cat "$work/console.log"
fi
"check_$scenario"
if [ "$failures" -ne 0 ]; then
    echo "--- guest report"; cat "$work/results"
    echo "$scenario: $failures check(s) failed"
    exit 1
fi
echo "$scenario: passed"
