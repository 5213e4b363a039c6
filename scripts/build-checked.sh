#!/bin/sh
# Configures and builds the checked build into build-asan/: the core, the
# command-line programs and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzzers, all with clang.  Its ctest
# runs those tests and each fuzzer for about a minute.  Arguments are handed
# to cmake's configure step.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DMIRVEL_BUILD_GUI=OFF \
    -DMIRVEL_KERNEL_TESTS=OFF -DMIRVEL_SANITIZE=ON "$@"
cmake --build build-asan -j "$(nproc)"
