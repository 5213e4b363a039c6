#!/bin/sh
# The Wine prefix that the Windows tests of one ctest run share.
#   wine_prefix.sh setup    creates it once (later runs reuse it)
#   wine_prefix.sh cleanup  stops its wineserver
set -eu
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/wine_env.sh"

setup() {
    # The marker names the prefix's version; an older prefix is made anew.
    if [ ! -f "$WINEPREFIX/.mirvel-ready-2" ]; then
        rm -rf "$WINEPREFIX"
        wine wineboot -i
        # Relay traces are kept to MessageBoxA, which the windowed test
        # watches for; everything else stays silent.
        wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d user32.MessageBoxA /f
        wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$win98_probe" /v Version /d win98 /f
        # The dialog tests run without a window manager: Wine's windows are
        # unmanaged, else every window that closes waits seconds for one.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
        # Wine's own fonts (Tahoma for "MS Shell Dlg"), so that dialog units
        # come out as on Windows rather than in a substitute's sizes.
        cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
        wineserver -w
        touch "$WINEPREFIX/.mirvel-ready-2"
    fi
    # Wine may map a drive it finds; the tests link drive A: to files only.
    remove_drive_links
    echo "Wine prefix ready: $WINEPREFIX"
}

case "${1:-}" in
setup) setup ;;
cleanup) wineserver -k 2>/dev/null || true ;;
*)
    echo "usage: wine_prefix.sh setup|cleanup" >&2
    exit 2
    ;;
esac
