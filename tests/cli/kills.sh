#!/bin/sh
# Kills mirvel-cli as a machine kills programs (a service manager's SIGTERM,
# a logout's SIGHUP, Ctrl-C, the OOM killer's SIGKILL) in the middle of a
# read, a compressed read, a compressed write and a rescue, held mid-job by
# a stand-in drive that waits, and checks each time: the files that were
# there before are intact, a map left is a valid one (ddrescuelog), the
# same command goes on, and no working file is left once the next run has
# been.  And a read that stops early leaves a part of a disk that no
# command takes for a whole smaller disk.
# Usage: kills.sh CLI SFX SLOW_DRIVE_LIBRARY BAD_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../support/slow_drive.sh
. "$(dirname "$0")/../support/slow_drive.sh"
usage="usage: kills.sh mirvel-cli SFX.exe libmirvel_slow_drive.so libmirvel_bad_drive.so"
CLI=$(absolute "${1:?$usage}")
SFX=$(absolute "${2:?$usage}")
SLOW=$(absolute "${3:?$usage}")
BAD=$(absolute "${4:?$usage}")
command -v ddrescuelog >/dev/null || { echo "FAIL: ddrescuelog is missing (scripts/install-deps.sh)"; exit 1; }
: "$SFX"

jobs_dir="$work/mirvel-$(id -u)"
drive="$work/drive"
head -c 1474560 /dev/urandom >"$drive"

# held NAME BYTE PROGRAM ARGS...: starts the program with the drive held
# once a transfer reaches past BYTE, and waits until it is held there.
held() {
    name=$1 byte=$2
    shift 2
    rm -f "$work/$name.go"
    export MIRVEL_SLOW_DRIVE_HOLD="$byte:$work/$name.go"
    slow "$name" "$drive" 0.01 "$@"
    unset MIRVEL_SLOW_DRIVE_HOLD
    waited=0
    until [ -e "$work/$name.started" ] && [ "$(held_past "$pid")" = yes ]; do
        waited=$((waited + 1))
        [ "$waited" -lt 600 ] || { fail "$name never reached byte $byte"; return 1; }
        sleep 0.05
    done
}
# held_past PID: "yes" once the program sleeps in the hold (no transfer for
# a moment: its drive position stops moving).
held_past() {
    a=$(cat "/proc/$1/io" 2>/dev/null | sed -n 's/^rchar: //p')
    sleep 0.2
    b=$(cat "/proc/$1/io" 2>/dev/null | sed -n 's/^rchar: //p')
    [ -n "$a" ] && [ "$a" = "$b" ] && echo yes
}
# release NAME: lets a held program go on.
release() { touch "$work/$1.go"; }
# leftovers DIR: the working files and job directories found.
leftovers() {
    { ls -A "$jobs_dir" 2>/dev/null; ls -A "$1" | grep '\.mirvel-'; } | tr '\n' ' '
}
no_leftovers_in() {
    left=$(leftovers "$1")
    [ -z "$left" ] || fail "$2: left behind: $left"
}
signal_number() { case $1 in HUP) echo 1 ;; INT) echo 2 ;; TERM) echo 15 ;; esac; }

# 1. A read cancelled by any ending signal ends as Ctrl-C does: the earlier
# image intact, the working file gone, 128 + the signal's number.
for signal in TERM HUP INT; do
    dir="$work/read-$signal" && mkdir "$dir"
    printf 'an earlier image' >"$dir/out.img"
    cp "$dir/out.img" "$dir/earlier"
    held "r$signal" 700000 "$CLI" read --drive "$drive" "$dir/out.img" &&
        kill "-$signal" "$pid"
    release "r$signal"
    finished "read stopped by SIG$signal" "$pid" $((128 + $(signal_number "$signal")))
    same "$dir/earlier" "$dir/out.img"
    grep -qF "Operation Cancelled." "$work/r$signal.err" || fail "SIG$signal: no cancel message"
    no_leftovers_in "$dir" "read stopped by SIG$signal"
done

# 2. A compressed read and a compressed write stopped by SIGTERM leave no
# job directory behind.
dir="$work/cim" && mkdir "$dir"
"$CLI" read --drive "$drive" "$dir/disk.cim" >/dev/null 2>&1 || fail "disk.cim cannot be made"
held cimread 700000 "$CLI" read --drive "$drive" "$dir/new.cim" && kill -TERM "$pid"
release cimread
finished "compressed read stopped by SIGTERM" "$pid" 143
absent "$dir/new.cim"
no_leftovers_in "$dir" "compressed read stopped by SIGTERM"
held cimwrite 700000 "$CLI" write --drive "$drive" "$dir/disk.cim" && kill -TERM "$pid"
release cimwrite
finished "compressed write stopped by SIGTERM" "$pid" 143
no_leftovers_in "$dir" "compressed write stopped by SIGTERM"

# 3. SIGKILL leaves working files (no program can clean up after it); the
# next run of any job removes them, says so in one line, and never touches
# the work of a run still going.
dir="$work/killed" && mkdir "$dir"
printf 'an earlier image' >"$dir/out.img"
cp "$dir/out.img" "$dir/earlier"
held k1 700000 "$CLI" read --drive "$drive" "$dir/out.img" && kill -KILL "$pid"
wait "$pid" 2>/dev/null
held k2 700000 "$CLI" read --drive "$drive" "$dir/k.cim" && kill -KILL "$pid"
wait "$pid" 2>/dev/null
same "$dir/earlier" "$dir/out.img"
[ -n "$(ls -A "$dir" | grep '^\.out\.img\.mirvel-')" ] || fail "SIGKILL left no working file to clean"
[ -n "$(ls -A "$jobs_dir" 2>/dev/null)" ] || fail "SIGKILL left no job directory to clean"
# The next job removes them and says so in one line; a job still going,
# held, keeps its files while another job cleans up.
held live 700000 "$CLI" read --drive "$drive" "$dir/live.cim"
live=$pid
sleep 2.1 # past the moment a fresh, empty entry is spared
expect 0 "$CLI" hash "$work/cim/disk.cim"
stderr_lacks "Removed"
[ "$(ls -A "$jobs_dir" | wc -l)" -eq 1 ] || fail "a clean-up removed the directory of a running job"
release live
finished "read beside a clean-up" "$live" 0
grep -qF "Removed what a run that was stopped left behind: $jobs_dir/job-" "$work/live.err" ||
    fail "the job after SIGKILL did not say what it removed"
[ "$(grep -c 'Removed what' "$work/live.err")" -eq 1 ] || fail "the clean-up took more than one line"
head -c 1474560 /dev/zero >"$work/check"
"$CLI" write --drive "$work/check" "$dir/live.cim" >/dev/null 2>&1 || fail "live.cim cannot be written"
same "$drive" "$work/check"
expect 0 "$CLI" read --drive "$drive" "$dir/out.img"
stderr_has "Removed what a run that was stopped left behind: $dir/.out.img.mirvel-"
same "$drive" "$dir/out.img"
no_leftovers_in "$dir" "the run after SIGKILL"

# 4. A rescue killed at any moment goes on with the same command: before its
# first read, after some tracks, with SIGKILL or SIGTERM.  At every moment
# either nothing of it is at the target or an image with a valid map is.
for point in 0:KILL 9216:KILL 300000:KILL 1000000:KILL 300000:TERM 300000:HUP; do
    byte=${point%:*} signal=${point#*:}
    dir="$work/rescue-$byte-$signal" && mkdir "$dir"
    held "rescue$byte$signal" "$byte" "$CLI" read --rescue --drive "$drive" "$dir/out.img" &&
        kill "-$signal" "$pid"
    if [ "$signal" = KILL ]; then
        wait "$pid" 2>/dev/null
    else
        release "rescue$byte$signal"
        finished "rescue stopped by SIG$signal" "$pid" $((128 + $(signal_number "$signal")))
    fi
    if [ -e "$dir/out.img" ] || [ -e "$dir/out.img.map" ]; then
        [ -e "$dir/out.img.map" ] || fail "rescue killed at byte $byte: an image without its map"
        ddrescuelog -t "$dir/out.img.map" >/dev/null 2>&1 ||
            fail "rescue killed at byte $byte: ddrescuelog refuses the map"
    fi
    expect 0 "$CLI" read --rescue --drive "$drive" "$dir/out.img"
    same "$drive" "$dir/out.img"
    no_leftovers_in "$dir" "the rescue after SIG$signal at byte $byte"
done

# 5. What a kill between two steps of a rescue's start leaves: a first map
# that claims nothing and no image yet, or a map being written and nothing
# else; and an image with a whole new map beside it but no map, as an
# earlier version left it.  The same command goes on from each.
dir="$work/states" && mkdir "$dir"
printf '# Mapfile\n0x00000000     ?               1\n0x00000000  0x00168000  ?\n' >"$dir/a.img.map"
printf '# Mapfile\n0x000000' >"$dir/b.img.map.mirvel-new"
head -c 9216 "$drive" >"$dir/c.img" && head -c 1465344 /dev/zero >>"$dir/c.img"
printf '# Mapfile\n0x00002400     ?               1\n0x00000000  0x00002400  +\n0x00002400  0x00165C00  ?\n' \
    >"$dir/c.img.map.mirvel-new"
for name in a b c; do
    expect 0 "$CLI" read --rescue --drive "$drive" "$dir/$name.img"
    same "$drive" "$dir/$name.img"
    absent "$dir/$name.img.map.mirvel-new"
done

# 6. A read that stops early keeps its sectors with a map that says so, and
# no command takes them for a whole disk of a smaller format: half a 1.44 MB
# disk is exactly a 720 KB disk, 320 sectors a 160 KB one.
for stop in 1440 320; do
    dir="$work/partial-$stop" && mkdir "$dir"
    expect 1 env LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$stop" \
        "$CLI" read --drive "$drive" "$dir/p.img"
    [ "$(wc -c <"$dir/p.img")" -eq $((stop * 512)) ] || fail "partial image of $stop sectors has the wrong size"
    stderr_has "Its map $dir/p.img.map marks the rest as not read"
    ddrescuelog -t "$dir/p.img.map" >/dev/null 2>&1 || fail "ddrescuelog refuses the partial read's map"
    unfinished="$dir/p.img is an unfinished read: $stop of 2880 sectors; continue it with read --rescue"
    expect 1 "$CLI" hash "$dir/p.img"
    stderr_has "$unfinished"
    head -c $((stop * 512)) /dev/zero >"$dir/smaller-drive"
    cp "$dir/smaller-drive" "$dir/smaller-before"
    expect 1 "$CLI" write --drive "$dir/smaller-drive" "$dir/p.img"
    stderr_has "$unfinished"
    same "$dir/smaller-before" "$dir/smaller-drive"
    expect 1 "$CLI" files "$dir/p.img"
    stderr_has "$unfinished"
    expect 0 "$CLI" hash --unfinished "$dir/p.img"
    stdout_has "$dir/p.img (unfinished: $stop of 2880 sectors read, as its map $dir/p.img.map says)"
    stdout_has "$(head -c $((stop * 512)) "$drive" | sha256sum | cut -d' ' -f1)"
    expect 0 "$CLI" read --rescue --drive "$drive" "$dir/p.img"
    same "$drive" "$dir/p.img"
    expect 0 "$CLI" hash "$dir/p.img"
done

finish
