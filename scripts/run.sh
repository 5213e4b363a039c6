#!/bin/sh
# Installs what is missing, builds Mirvel and starts it.
set -eu
cd "$(dirname "$0")/.."
# Starting the program needs nothing of the Windows build.
MIRVEL_SKIP_WINDOWS=1 scripts/install-deps.sh
scripts/build.sh
exec build/bin/mirvel "$@"
