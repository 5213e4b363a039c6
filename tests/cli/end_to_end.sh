#!/bin/sh
# Runs mirvel-cli as a user would: one line per case, checking the exit
# status, the messages and the files (with cmp).  Usage: end_to_end.sh CLI
CLI=${1:?usage: end_to_end.sh path/to/mirvel-cli}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
unset MIRVEL_DRIVE
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS COMMAND...: runs the command, output to $work/out and $work/err.
expect() {
    want=$1; shift
    "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $*"
}
stderr_has() { grep -qF -- "$1" "$work/err" || fail "stderr lacks '$1'"; }
stdout_has() { grep -qF -- "$1" "$work/out" || fail "stdout lacks '$1'"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

head -c 1474560 /dev/urandom >"$work/drive"
head -c 20480 "$work/drive" >"$work/short-drive"

# Usage.
expect 0 "$CLI" --help;                         stdout_has "Usage: mirvel-cli read"
expect 2 "$CLI";                                stderr_has "no command given"
expect 2 "$CLI" read;                           stderr_has "the IMAGE file is missing"
expect 2 "$CLI" read a.img b.img;               stderr_has "only one IMAGE"
expect 2 "$CLI" read a.img --drive;             stderr_has "--drive needs a path"
expect 2 "$CLI" read --speed=2 a.img;           stderr_has "unknown option '--speed=2'"
expect 2 "$CLI" format a.img;                   stderr_has "unknown command 'format'"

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

# A drive that ends at sector 40: the sectors before it are kept.
expect 1 "$CLI" read --drive "$work/short-drive" "$work/short.img"
stderr_has "Ooops!!! An Error: Only 0 of 512 bytes of sector 40"
same "$work/short-drive" "$work/short.img"
grep -qF "Image creation successful" "$work/err" && fail "a failed read claimed success"

expect 1 "$CLI" read --drive "$work/no-drive" "$work/none.img"
stderr_has "Ooops!!! An Error: No such file or directory"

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
[ -e "$work/fifo.img" ] && fail "a cancelled read left its target"

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
