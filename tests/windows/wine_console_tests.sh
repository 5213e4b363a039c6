#!/bin/sh
# Runs mirvel-cli.exe on a Windows console of its own under Wine, as a
# person at a console window would see it: mirvel-console-driver.exe opens
# the console, runs the program there and writes down the console's rows
# (tests/windows/console_driver.cpp).  The progress line is redrawn in
# place: the rows hold the last status of each job and no escape code.
# Wine's console needs a window, hence an X display.
#
# Usage: wine_console_tests.sh BIN_DIR BITS   (BITS is 32 or 64), with
# DISPLAY naming an X server (ctest runs it under xvfb-run).
BIN=${1:?usage: wine_console_tests.sh BIN_DIR BITS}
BITS=${2:?usage: wine_console_tests.sh BIN_DIR BITS}
display=${DISPLAY:?wine_console_tests.sh needs an X display}
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/wine_env.sh"
export DISPLAY="$display"

for program in mirvel-cli.exe mirvel-console-driver.exe; do
    if [ ! -f "$BIN/$program" ]; then
        echo "FAIL: $BIN/$program is missing; build it with scripts/build-windows.sh"
        exit 1
    fi
done

work=$(mktemp -d) || exit 1
cleanup() {
    remove_drive_links
    # The consoles' windows belong to this display: the prefix's programs
    # end with it, so that the headless tests start afresh.
    wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
cp "$BIN/mirvel-cli.exe" "$BIN/mirvel-console-driver.exe" .
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
drive() {
    remove_drive_links
    ln -s "$work/$1" "$WINEPREFIX/dosdevices/a::"
}

# on_console STATUS ARGS...: runs mirvel-cli.exe ARGS on a console of its
# own; the console's rows are left in "screen".
on_console() {
    want=$1; shift
    rm -f screen
    timeout 1400 wine mirvel-console-driver.exe screen mirvel-cli.exe "$@" >out 2>err
    got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: mirvel-cli.exe $* ($(cat err))"
    [ -f screen ] || { fail "no screen written for mirvel-cli.exe $*"; return; }
    tr -d '\r' <screen >rows
}

# screen_is ROW...: the console shows exactly these rows, the cursor's
# (empty) row last.
screen_is() {
    printf '%s\n' "$@" "" | cmp -s - rows || fail "the console shows:
$(cat rows)
wanted:
$(printf '%s\n' "$@")"
}

no_escape_code() {
    if grep -q "$(printf '\033')" screen || grep -qF '[K' screen; then
        fail "an escape code is shown on the console: $(cat screen)"
    fi
}

full="[##############################]"
wineserver -k 2>/dev/null
head -c 1474560 /dev/urandom >drive
# What libbzip2 makes of the drive with the settings of a compressed image.
{ bzip2 -9 -c drive; printf CIM; } >reference.cim
drive drive

# A compressed read: the reading line, longer than the compression's and
# the ready state's, leaves nothing of itself behind.
on_console 0 read a.cim
no_escape_code
screen_is "Ready  $full" "Done: Image creation successful." \
    "The disk: 1.44 MB, 3.5-inch high density (2880 sectors)." \
    "SHA-256: $(sha256sum drive | cut -d' ' -f1)"
same reference.cim a.cim

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed ($BITS-bit)"
