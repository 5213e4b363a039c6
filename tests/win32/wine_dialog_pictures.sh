#!/bin/sh
# Takes the pictures of Mirvel.exe in docs/ under Wine, on the X display of
# the caller (which runs a window manager), from the driver's holding
# scenarios (tests/win32/dialog_driver.cpp lists them):
#   windows-reading.png        a read held at 38% by the held drive
#   windows-drive-list.png     the Drive list dropped down from the keyboard
#   windows-rescue-running.png a rescue started with Alt+U, held mid-disk
#                              with three bad sectors behind it
#   windows-rescue-done.png    the same rescue ended, its report in view
# Each picture is the part of the display that the program's windows
# cover, taken with ImageMagick's import.
#
# Usage: wine_dialog_pictures.sh BIN_DIR SLOW_DRIVE_LIB BAD_DRIVE_LIB OUT_DIR
# (BIN_DIR: a 64-bit build, whose programs take this machine's LD_PRELOAD
# libraries), e.g.
#   xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'openbox & sleep 1;
#     tests/win32/wine_dialog_pictures.sh build-win64/bin
#     build/tests/libmirvel_slow_drive.so build/tests/libmirvel_bad_drive.so docs'
# with WINEPREFIX naming the tests' prefix.
usage="usage: wine_dialog_pictures.sh BIN_DIR SLOW_DRIVE_LIB BAD_DRIVE_LIB OUT_DIR"
BIN=$(realpath "${1:?$usage}")
SLOW=$(realpath "${2:?$usage}")
BAD=$(realpath "${3:?$usage}")
OUT=$(realpath "${4:?$usage}")
display=${DISPLAY:?wine_dialog_pictures.sh needs an X display}
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/../windows/wine_env.sh"
export DISPLAY="$display"

work=$(mktemp -d) || exit 1
trap 'remove_drive_links; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$BIN/Mirvel-answered.exe" "$BIN/mirvel-dialog-driver.exe" .
head -c 1474560 /dev/urandom >drive
remove_drive_links
ln -s "$work" "$WINEPREFIX/dosdevices/a:"
ln -s "$work/drive" "$WINEPREFIX/dosdevices/a::"
wineserver -k 2>/dev/null
loader=wine
[ -x /usr/lib/wine/wine64 ] && loader=/usr/lib/wine/wine64

# wait_for_line TEXT: the driver has printed TEXT (it holds there).
wait_for_line() {
    for _ in $(seq 600); do
        tr -d '\r' <out | grep -qx "$1" && return 0
        sleep 0.5
    done
    echo "FAIL: the driver never printed \"$1\""; cat out err
    return 1
}

# picture NAME: the part of the display that the program's shown windows
# cover (its dialog, a dropped list, the rescue window), into OUT/NAME.
picture() {
    sleep 1.5
    box=$(xwininfo -root -tree | awk '/"[Mm]irvel-answered\.exe"\)/ { print $1 }' | while read -r id; do
              xwininfo -id "$id"
          done | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        /Map State:/ {
            if ($NF == "IsViewable" && w > 20 && h > 20) {
                if (!seen || x < left) left = x
                if (!seen || y < top) top = y
                if (!seen || x + w > right) right = x + w
                if (!seen || y + h > bottom) bottom = y + h
                seen = 1
            }
        }
        END { if (seen) printf "%dx%d+%d+%d\n", right - left, bottom - top, left, top }')
    [ -n "$box" ] || { echo "FAIL: no window of the program for $1"; return 1; }
    import -window root -crop "$box" +repage "$OUT/$1"
    echo "$OUT/$1: $box"
}

# A read held at 38% of the disk.
rm -f go
LD_PRELOAD="$SLOW" MIRVEL_SLOW_DRIVE="$work/drive" MIRVEL_SLOW_DRIVE_MS=0 \
    MIRVEL_SLOW_DRIVE_HOLD="$((1098 * 512)):$work/go" \
    "$loader" mirvel-dialog-driver.exe hold Mirvel-answered.exe held.img 1098 go >out 2>err &
wait_for_line holding && picture windows-reading.png
touch go
wait

# The drive list dropped down.
rm -f go
"$loader" mirvel-dialog-driver.exe hold-chooser Mirvel-answered.exe go >out 2>err &
wait_for_line holding && picture windows-drive-list.png
touch go
wait

# A rescue by keyboard: three bad sectors behind it, held at 60%, then its end.
rm -f go
LD_PRELOAD="$SLOW $BAD" MIRVEL_BAD_DRIVE="$work/drive" MIRVEL_BAD_SECTORS=40,41,1000 \
    MIRVEL_SLOW_DRIVE="$work/drive" MIRVEL_SLOW_DRIVE_MS=0 \
    MIRVEL_SLOW_DRIVE_HOLD="$((1728 * 512)):$work/go" \
    "$loader" mirvel-dialog-driver.exe hold-rescue Mirvel-answered.exe rescued.img go >out 2>err &
wait_for_line rescuing && picture windows-rescue-running.png
touch go
wait_for_line ended && picture windows-rescue-done.png
touch go.end
wait
cat out
