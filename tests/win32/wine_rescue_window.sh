#!/bin/sh
# Runs the rescue window's check program (rescue_window_check.cpp) under
# Wine on the X display ctest gives it; with --pictures DIR it also leaves
# pictures of the window at each stage there (rescue-*.png), taken from the
# display with ImageMagick's import.
#
# Usage: wine_rescue_window.sh BIN_DIR [--pictures DIR]
BIN=${1:?usage: wine_rescue_window.sh BIN_DIR [--pictures DIR]}
pictures=""
[ "${2:-}" = "--pictures" ] && pictures=${3:?--pictures needs a directory}
display=${DISPLAY:?wine_rescue_window.sh needs an X display}
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/../windows/wine_env.sh"
export DISPLAY="$display"

program="$BIN/mirvel-rescue-window-check.exe"
[ -f "$program" ] || { echo "FAIL: $program is missing; build it with scripts/build-windows.sh"; exit 1; }
trap 'wineserver -k 2>/dev/null' EXIT

if [ -z "$pictures" ]; then
    wine "$program"
    exit $?
fi
# Each state of the window is held 4 s; a picture is taken 2 s into each.
wine "$program" --picture-pause 4000 &
checker=$!
sleep_until_window() {
    for _ in $(seq 60); do
        xwininfo -root -tree 2>/dev/null | grep -q '"Rescue' && return 0
        sleep 1
    done
    return 1
}
sleep_until_window || { echo "FAIL: no rescue window appeared"; exit 1; }
for name in map-opened rescue-running rescue-stopped; do
    sleep 2
    import -window root "$pictures/windows-$name.png"
    sleep 2
done
wait "$checker"
