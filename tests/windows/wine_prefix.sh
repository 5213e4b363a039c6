#!/bin/sh
# The Wine prefix that the Windows tests of one ctest run share.
#   wine_prefix.sh setup    creates it once (later runs reuse it)
#   wine_prefix.sh cleanup  stops its wineserver
set -eu
# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "$0")/wine_env.sh"

setup() {
    if [ ! -f "$WINEPREFIX/.mirvel-ready" ]; then
        rm -rf "$WINEPREFIX"
        wine wineboot -i
        # Relay traces are kept to MessageBoxA, which the windowed test
        # watches for; everything else stays silent.
        wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d user32.MessageBoxA /f
        wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$win98_probe" /v Version /d win98 /f
        wineserver -w
        touch "$WINEPREFIX/.mirvel-ready"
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
