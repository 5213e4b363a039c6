#!/bin/sh
# Measures the decode of flux images: mirvel-cli reading a .scp as its drive
# (CPU time, user + system, and peak memory from /usr/bin/time -v), a plain
# read (each track's revolutions until every sector has a good copy) and a
# rescue (every revolution, for the report of those that disagree), on flux
# made by the tests' flux maker (build/bin/make_flux) from disks of a third
# random bytes, a third text and a third zeros, with jitter and a drive 2 %
# fast:
#   1.44 MB, 3 revolutions a track   (about 80 MB of flux)
#   2.88 MB, 8 revolutions a track   (about 400 MB: memory must not grow)
# Where Greaseweazle's host tool is on the PATH (gw), `gw convert` of the
# same 1.44 MB flux runs beside it; otherwise the reference is the figure
# of the issue that asked for this decoder: about 20 s of CPU for one
# 1.44 MB disk on the development machine.  Each case runs RUNS times
# (default 3); the least CPU time and the largest peak memory are shown.
# Usage: bench/flux.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}/bin" && pwd)
runs=${RUNS:-3}
for tool in /usr/bin/time "$bin/mirvel-cli" "$bin/make_flux"; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (build make_flux)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work"

# disk BYTES FILE: a disk a third random, a third text, a third zeros.
disk() {
    third=$(($1 / 3))
    { head -c "$third" /dev/urandom; seq 1 900000 | head -c "$third"; head -c $(($1 - 2 * third)) /dev/zero; } >"$2"
}
disk 1474560 hd.img
disk 2949120 ed.img
"$bin/make_flux" hd.img hd.scp --revolutions 3 --jitter 40 --speed-up 0.02
"$bin/make_flux" ed.img ed.scp --revolutions 8 --jitter 25 --speed-up 0.02

# measure NAME COMMAND...: appends "NAME CPU-MILLISECONDS KILOBYTES" to results.
measure() {
    name=$1; shift
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>&1 || { echo "bench: $name failed" >&2; exit 1; }
    user=$(sed -n 's/.*User time (seconds): //p' time.txt)
    system=$(sed -n 's/.*System time (seconds): //p' time.txt)
    kilobytes=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    echo "$name $(echo "($user + $system) * 1000 / 1" | bc) $kilobytes" >>results
}

: >results
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f hd.back ed.back gw.img rescued.img rescued.img.map ed-rescued.img ed-rescued.img.map
    measure mirvel-1.44MB "$bin/mirvel-cli" read --drive hd.scp hd.back
    measure mirvel-rescue-1.44MB "$bin/mirvel-cli" read --rescue --drive hd.scp rescued.img
    measure mirvel-2.88MB-8revs "$bin/mirvel-cli" read --drive ed.scp ed.back
    measure mirvel-rescue-2.88MB-8revs "$bin/mirvel-cli" read --rescue --drive ed.scp ed-rescued.img
    if command -v gw >/dev/null; then
        measure gw-convert-1.44MB gw convert --format ibm.1440 hd.scp gw.img
    fi
    i=$((i + 1))
done
cmp -s hd.img hd.back && cmp -s ed.img ed.back && cmp -s hd.img rescued.img && cmp -s ed.img ed-rescued.img || { echo "bench: a decoded image differs" >&2; exit 1; }
if [ -e gw.img ] && ! cmp -s hd.img gw.img; then
    echo "bench: gw convert decoded another image" >&2
fi

echo "flux sizes: 1.44 MB $(($(stat -c %s hd.scp) / 1048576)) MiB, 2.88 MB $(($(stat -c %s ed.scp) / 1048576)) MiB"
printf '%-28s %10s %12s\n' case "CPU (ms)" "peak (MB)"
for name in mirvel-1.44MB mirvel-rescue-1.44MB mirvel-2.88MB-8revs mirvel-rescue-2.88MB-8revs gw-convert-1.44MB; do
    grep -q "^$name " results || continue
    cpu=$(awk -v n="$name" '$1 == n { if (best == "" || $2 < best) best = $2 } END { print best }' results)
    kb=$(awk -v n="$name" '$1 == n { if ($3 > most) most = $3 } END { print most }' results)
    printf '%-28s %10s %12s\n' "$name" "$cpu" "$(echo "scale=1; $kb / 1024" | bc)"
done
mirvel=$(awk '$1 == "mirvel-1.44MB" { if (best == "" || $2 < best) best = $2 } END { print best }' results)
if grep -q '^gw-convert-1.44MB ' results; then
    gw=$(awk '$1 == "gw-convert-1.44MB" { if (best == "" || $2 < best) best = $2 } END { print best }' results)
    echo "gw convert / mirvel CPU: $(echo "scale=1; $gw / $mirvel" | bc)"
else
    echo "reference (no gw on the PATH): 20000 ms of CPU for one 1.44 MB disk;" \
        "20000 / mirvel: $(echo "scale=1; 20000 / $mirvel" | bc)"
fi
