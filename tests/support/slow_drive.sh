# shellcheck shell=sh disable=SC2154 # $work and fail come from checks.sh
# Shared by the shell tests that need a job still busy on its drive: the
# drive, a regular file, is slowed down by the slow-drive library ($SLOW,
# loaded with LD_PRELOAD).  Source it after checks.sh.

# slow NAME DRIVE MS_PER_SECTOR PROGRAM ARGS...: starts the program in the
# background with DRIVE slowed down; its output goes to $work/NAME.out and
# .err, and $work/NAME.started appears once its first transfer has begun.
# The program's process id is left in $pid.
slow() {
    name=$1 drive=$2 ms=$3
    shift 3
    rm -f "$work/$name.started"
    LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$drive" MIRVEL_SLOW_DRIVE_MS="$ms" \
        MIRVEL_SLOW_DRIVE_MARK="$work/$name.started" \
        "$@" >"$work/$name.out" 2>"$work/$name.err" &
    # shellcheck disable=SC2034 # the caller waits for $pid
    pid=$!
}

# started NAME: waits (up to 30 s) until NAME's first transfer has begun.
started() {
    tries=0
    while [ ! -e "$work/$1.started" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then
            fail "$1 never reached its drive"
            return 1
        fi
        sleep 0.05
    done
}

# finished LABEL PID STATUS: waits for the program and checks its exit status.
finished() {
    wait "$2"
    got=$?
    [ "$got" -eq "$3" ] || fail "$1 gave exit $got, wanted $3"
}
