#!/bin/busybox sh
# shellcheck shell=dash
# The guest's /init: runs the scenario named by mirvel_scenario= on the
# kernel command line (guest_NAME in scenarios.sh) and reports to the host,
# one line each, on the second serial port (descriptor 3), then powers off.
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

exec 3<>/dev/ttyS1
stty -echo <&3

report() { printf '%s\n' "$*" >&3; }

# run LABEL COMMAND...: runs the command; reports "LABEL exit STATUS", then
# "LABEL out LINE" and "LABEL err LINE" for what it printed.
run() {
    label=$1
    shift
    "$@" >"/tmp/$label.out" 2>"/tmp/$label.err"
    report "$label exit $?"
    while IFS= read -r line; do report "$label out $line"; done <"/tmp/$label.out"
    while IFS= read -r line; do report "$label err $line"; done <"/tmp/$label.err"
}

# digest LABEL FILE: reports "LABEL file BYTES SHA256", or "LABEL file missing".
digest() {
    if [ -f "$2" ]; then
        report "$1 file $(wc -c <"$2") $(sha256sum <"$2" | cut -d ' ' -f 1)"
    else
        report "$1 file missing"
    fi
}

# load GROUP: loads the modules of the group in order (a module the virtual
# CPU cannot use, such as a PCLMUL checksum, may fail and is skipped).
load() {
    while read -r module; do
        # usb-storage would wait a second before the disk shows up.
        case $module in
        usb-storage.ko) insmod "/lib/modules/$module" delay_use=0 ;;
        *) insmod "/lib/modules/$module" 2>/dev/null ;;
        esac
    done <"/lib/modules/$1.modules"
}

# wait_for DEVICE: waits up to 20 s for a block device to appear.
wait_for() {
    tries=0
    while [ ! -b "$1" ] && [ "$tries" -lt 200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -b "$1" ] || report "no $1"
}

load_floppy() {
    load floppy
    wait_for /dev/fd0
}

load_usb() {
    load usb
    wait_for /dev/sda
}

scenario=$(sed -n 's/.*mirvel_scenario=\([a-z0-9_]*\).*/\1/p' /proc/cmdline)
# shellcheck source-path=SCRIPTDIR source=scenarios.sh
. /scenarios.sh
report "start $scenario"
"guest_$scenario"
report "end $scenario"
poweroff -f
