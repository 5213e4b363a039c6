#!/bin/sh
# A user without rights to a drive reads, writes and rescues it through
# udisks2, as on a desktop where polkit asks for the person's password: a
# private system bus, python3-dbusmock's polkitd in place of polkit (the
# test chooses its answers), systemd-udevd and udisksd, started once for
# every case, and a loop device standing in for the USB floppy drive, owned
# by root and closed to others.  mirvel-cli and the dialog run as the user
# "nobody".  Then udisksd goes, and the user meets the message without it.
# Last, a stand-in udisks2 that knows floppy drives fills the dialog's
# drive list.  Needs root (it attaches a loop device); skipped otherwise.
# Usage: udisks_access.sh MIRVEL_CLI [UDISKS_DIALOG_TEST]
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to attach a loop device"; exit 77; }
. "$here/../support/checks.sh"
. "$here/private_udisks.sh"

loop=
cleanup() {
    stop_private_udisks
    [ -z "$loop" ] || losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

# Everything the user runs or touches lies where the user can reach it.
chmod 755 "$work"
mkdir -p "$work/bin" "$work/user/runtime" "$work/bus"
chmod 700 "$work/user/runtime"
cp "$1" "$work/bin/mirvel-cli"
[ $# -lt 2 ] || cp "$2" "$work/bin/udisks_dialog_test"
user=65534
chown -R "$user:$user" "$work/user"
# The shell that calls it becomes the user's program (its pid is the
# program's); as_user runs it in a shell of its own.
become_user() {
    exec setpriv --reuid=$user --regid=$user --clear-groups \
        env -i PATH="${user_path:-$PATH}" HOME="$work/user" XDG_CONFIG_HOME="$work/user/config" \
        XDG_RUNTIME_DIR="$work/user/runtime" TMPDIR="$work/user" \
        DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS" \
        QT_QPA_PLATFORM=offscreen "$@"
}
as_user() { (become_user "$@"); }
cli="$work/bin/mirvel-cli"

# Two different FAT12 disks: the one in the drive and the one to write.
mkfs.fat -C "$work/disk.img" 1440 > /dev/null
mcopy -i "$work/disk.img" "$here/private_udisks.sh" ::NOTES.TXT
mkfs.fat -C "$work/user/to-write.img" 1440 > /dev/null
mcopy -i "$work/user/to-write.img" "$here/udisks_access.sh" ::SCRIPT.TXT
chmod 644 "$work/user/to-write.img"
loop=$(losetup -f --show "$work/disk.img") || { echo "FAIL: no loop device"; exit 1; }
chmod 660 "$loop"
chown root:root "$loop"
# What the drive holds now, for the comparisons (the user may not read it).
snapshot() { cat "$loop" > "$work/user/disk-now.img"; chmod 644 "$work/user/disk-now.img"; }
snapshot

start_private_udisks "$work/bus" || { echo "FAIL: udisks2 did not start on the private bus"; exit 1; }
polkit() {
    busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" call org.freedesktop.PolicyKit1 \
        /org/freedesktop/PolicyKit1/Authority org.freedesktop.DBus.Mock "$@"
}

echo "-- the user has no right of their own"
as_user sh -c "exec 3< $loop" 2> /dev/null && fail "the user can open $loop directly: the test proves nothing"

echo "-- mirvel-cli: granted, a read, a verified write and a rescue"
grant_open yes
expect 0 as_user "$cli" read --drive "$loop" "$work/user/read.img"
stdout_has "Waiting for permission to open $loop ..."
same "$work/user/read.img" "$work/user/disk-now.img"
expect 0 as_user "$cli" write --drive "$loop" "$work/user/to-write.img"
stderr_has "Image Writting Completed"
same "$loop" "$work/user/to-write.img"
snapshot
expect 0 as_user "$cli" read --rescue --drive "$loop" "$work/user/rescued.img"
same "$work/user/rescued.img" "$work/user/disk-now.img"
grep -q '^0x00000000  0x00168000  +$' "$work/user/rescued.img.map" || fail "the rescue's map is not whole"

echo "-- mirvel-cli at a terminal: polkit's text agent asks there"
# A stand-in for pkttyagent that says how it was started, registers at
# once (it closes the descriptor it was given) and stays until ended.
mkdir -p "$work/agent"
cat > "$work/agent/pkttyagent" <<AGENT
#!/bin/sh
echo "\$*" > "$work/user/agent.args"
echo \$\$ > "$work/user/agent.pid"
while [ \$# -gt 0 ]; do [ "\$1" = --notify-fd ] && eval "exec \$2>&-"; shift; done
exec sleep 300
AGENT
chmod 755 "$work/agent/pkttyagent"
(user_path="$work/agent:$PATH" && become_user script -qec \
    "$cli read --drive $loop $work/user/at-terminal.img" /dev/null) > "$work/out" 2>&1 < /dev/null &
wait $! || fail "a read at a terminal failed: $(cat "$work/out")"
same "$work/user/at-terminal.img" "$work/user/disk-now.img"
grep -Eq '^--fallback --process [0-9]+ --notify-fd [0-9]+$' "$work/user/agent.args" ||
    fail "the text agent was not started for the program: $(cat "$work/user/agent.args" 2>&1)"
! kill -0 "$(cat "$work/user/agent.pid")" 2> /dev/null || fail "the text agent outlived the program"
rm -f "$work/user/agent.args"
(user_path="$work/agent:$PATH" && become_user "$cli" read --drive "$loop" \
    "$work/user/no-terminal.img") > "$work/out" 2>&1 < /dev/null &
wait $! || fail "a read without a terminal failed: $(cat "$work/out")"
absent "$work/user/agent.args"

echo "-- mirvel-cli: refused, nothing is read or written"
grant_open no
cp "$work/user/read.img" "$work/user/kept.img"
expect 1 as_user "$cli" read --drive "$loop" "$work/user/kept.img"
stderr_has "Permission denied: udisks2 did not let Mirvel open $loop for reading (Not authorized to perform operation)."
stderr_has "Nothing was read: $work/user/kept.img is left as it was."
same "$work/user/kept.img" "$work/user/read.img"
expect 1 as_user "$cli" write --drive "$loop" "$work/user/read.img"
stderr_has "udisks2 did not let Mirvel open $loop"
stderr_has "Nothing was written to the disk."
same "$loop" "$work/user/disk-now.img"
[ "$(grep -c 'Waiting for permission' "$work/out")" -eq 1 ] || fail "the person was asked more than once by one job"

echo "-- mirvel-cli: polkit keeps waiting, Ctrl-C stops the job"
grant_open yes
polkit SimulateHang b true
become_user "$cli" read --drive "$loop" "$work/user/waited.img" > "$work/out" 2> "$work/err" &
job=$!
tries=0
until grep -qF "Waiting for permission to open $loop ..." "$work/out" || [ $tries -ge 100 ]; do
    sleep 0.1; tries=$((tries + 1))
done
sleep 0.5
kill -0 $job 2> /dev/null || fail "the read did not wait for the answer"
kill -INT $job
status=0
wait $job || status=$?
[ "$status" -eq 130 ] || fail "Ctrl-C while waiting: exit $status, wanted 130 ($(cat "$work/err"))"
stderr_has "Operation Cancelled."
absent "$work/user/waited.img"
polkit SimulateHang b false
polkit ReleaseHangingCalls

if [ -x "$work/bin/udisks_dialog_test" ]; then
    echo "-- the dialog through udisks2"
    snapshot
    as_user env MIRVEL_TEST_DRIVE="$loop" MIRVEL_TEST_DIR="$work/user" \
        "$work/bin/udisks_dialog_test" readThroughUdisks waitingForPermissionCanBeCancelled \
        refusalSaysWhyAndWritesNothing > "$work/dialog.log" 2>&1 ||
        fail "the dialog's cases: $(cat "$work/dialog.log")"
    same "$loop" "$work/user/disk-now.img"
    as_user env MIRVEL_TEST_DRIVE="$loop" MIRVEL_TEST_DIR="$work/user" \
        "$work/bin/udisks_dialog_test" verifiedWriteThroughUdisks > "$work/dialog.log" 2>&1 ||
        fail "the dialog's write: $(cat "$work/dialog.log")"
    same "$loop" "$work/user/to-write.img"
fi

echo "-- without udisks2: the message says what would help"
stop_udisksd
expect 1 as_user "$cli" read --drive "$loop" "$work/user/none.img"
stderr_has "Permission denied: Mirvel needs the right to read and write $loop. udisks2, the desktop's disk service, would let Mirvel ask for your permission, but it is not running or does not know this drive"
stderr_lacks "Waiting for permission"
stderr_lacks "usermod -aG disk"
absent "$work/user/none.img"

if [ -x "$work/bin/udisks_dialog_test" ]; then
    echo "-- the drive list from a udisks2 that knows floppy drives"
    /usr/bin/python3 "$here/fake_udisks.py" > "$work/fake.log" 2>&1 &
    private_udisks_started $!
    wait_for_bus_name org.freedesktop.UDisks2 || fail "the stand-in udisks2 did not start"
    as_user env MIRVEL_TEST_DRIVE="$loop" MIRVEL_TEST_DIR="$work/user" \
        "$work/bin/udisks_dialog_test" listChooserShowsUdisksNames > "$work/dialog.log" 2>&1 ||
        fail "the drive list: $(cat "$work/dialog.log")"
fi

finish
