#!/bin/sh
# Runs mirvel with command lines it must answer without opening its dialog,
# one line per case: the usage errors (status 2, a reason on standard
# error), --help and --version.  No case gets as far as a drive.
#
# Usage: command_line.sh path/to/mirvel VERSION
MIRVEL=${1:?usage: command_line.sh path/to/mirvel VERSION}
VERSION=${2:?usage: command_line.sh path/to/mirvel VERSION}
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"

expect 2 "$MIRVEL" --drive;              stderr_has "Mirvel: Missing value after '--drive'."
expect 2 "$MIRVEL" --drive=;             stderr_has "Mirvel: Missing value after '--drive'."
expect 2 "$MIRVEL" --drive "";           stderr_has "Mirvel: Missing value after '--drive'."
expect 2 "$MIRVEL" --drive /a --drive;   stderr_has "Mirvel: Missing value after '--drive'."
expect 2 "$MIRVEL" --bogus;              stderr_has "Mirvel: Unknown option 'bogus'."
expect 2 "$MIRVEL" --drive /a --bogus;   stderr_has "Mirvel: Unknown option 'bogus'."
expect 0 "$MIRVEL" --help;               stdout_has "--drive <PATH>"
stdout_has "else /dev/fd0)."
expect 0 "$MIRVEL" --drive /a --version; stdout_is "Mirvel $VERSION"
# Without any display: --help and --version still answer.
expect 0 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$MIRVEL" --version
stdout_is "Mirvel $VERSION"
expect 0 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$MIRVEL" --help
stdout_has "--drive <PATH>"
finish
