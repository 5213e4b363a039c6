#!/bin/sh
# Installs what is missing, builds Mirvel and runs the whole test suite,
# including the cross-built Windows programs under Wine, then the checked
# build's tests and fuzzers (scripts/build-checked.sh).  MIRVEL_SKIP_WINDOWS=1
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
# The core and command-line tests again under the sanitizers, and the
# fuzzers for about a minute each.
scripts/build-checked.sh
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
