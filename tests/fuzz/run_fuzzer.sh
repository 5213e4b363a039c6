#!/bin/sh
# Runs one fuzzer for a bounded time from its seeds, in a scratch directory
# of its own that goes afterwards.  A finding is kept in ARTIFACTS/ and
# fails the run.
# Usage: run_fuzzer.sh FUZZER SEEDS ARTIFACTS SECONDS
set -eu
fuzzer=${1:?usage: run_fuzzer.sh FUZZER SEEDS ARTIFACTS SECONDS}
seeds=${2:?}
artifacts=${3:?}
seconds=${4:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
TMPDIR="$work" "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus" "$seeds"
