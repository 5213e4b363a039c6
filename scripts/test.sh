#!/bin/sh
# Installs what is missing, builds Mirvel and runs the whole test suite,
# including the cross-built Windows programs under Wine.  MIRVEL_SKIP_WINDOWS=1
# leaves the Windows build and its tests out, for a quick local run.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
windows=ON
if [ "${MIRVEL_SKIP_WINDOWS:-0}" = 1 ]; then
    windows=OFF
else
    scripts/build-windows.sh
fi
scripts/build.sh -DMIRVEL_WINDOWS_TESTS="$windows"
ctest --test-dir build --output-on-failure -j "$(nproc)"
