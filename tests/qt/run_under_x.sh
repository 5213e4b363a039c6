#!/bin/sh
# Runs a command on a private X server that xvfb-run picks, as the program
# meets a person's desktop: with "--openbox" under the openbox window manager,
# else with no window manager at all.
#   run_under_x.sh [--openbox] COMMAND [ARGUMENT...]
set -eu
manager=""
if [ "${1:-}" = --openbox ]; then
    manager=openbox
    shift
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    manager=$1
    shift
    if [ -n "$manager" ]; then
        "$manager" >/dev/null 2>&1 &
        manager_pid=$!
        sleep 1
    fi
    status=0
    "$@" || status=$?
    if [ -n "$manager" ]; then
        kill "$manager_pid" 2>/dev/null || true
    fi
    exit "$status"' run_under_x "$manager" "$@"
