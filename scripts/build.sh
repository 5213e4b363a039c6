#!/bin/sh
# Configures and builds Mirvel into build/ (programs in build/bin/).
# Arguments are handed to cmake's configure step.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build "$@"
cmake --build build -j "$(nproc)"
