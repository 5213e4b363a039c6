# Sourced by the Wine test scripts: a headless Wine on the prefix that ctest
# names in WINEPREFIX, quiet, and never offering to download Mono or Gecko.
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The tests' names outside the ANSI code page are UTF-8 on this side: Wine
# reads command lines and file names in the locale's character set.
export LC_ALL=C.UTF-8

# The Windows 98 impersonation of the platform test: Wine reports the
# Windows 9x family to a program of this name.
win98_probe=mirvel-win98-probe.exe

# remove_drive_links: drive A: (and B:) of the prefix lead nowhere.
remove_drive_links() {
    rm -f "$WINEPREFIX/dosdevices/a:" "$WINEPREFIX/dosdevices/a::" \
        "$WINEPREFIX/dosdevices/b:" "$WINEPREFIX/dosdevices/b::"
}
