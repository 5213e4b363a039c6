#!/bin/sh
# Disks an attacker (or a broken drive) would hand over, listed and rescued
# with mirvel-cli as a person would: a directory that holds itself and a
# second path to it (run under a memory limit and a timeout), names that
# carry terminal escape sequences, line breaks, lone surrogates and code
# page 437 bytes, a tree a thousand levels deep made by mtools, and a rescue
# whose root directory cannot be read.
# Usage: hostile_disks.sh CLI BAD_DRIVE_LIBRARY
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
usage="usage: hostile_disks.sh mirvel-cli libmirvel_bad_drive.so"
CLI=$(absolute "${1:?$usage}")
BAD=$(absolute "${2:?$usage}")
for tool in mkfs.fat mmd mcopy mshowfat minfo iconv timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
export MTOOLS_SKIP_CHECK=1

# A build under AddressSanitizer reserves terabytes of address space, which
# a limit on it would refuse: there the timeout alone bounds the run.
memory_limit=1048576
if grep -qa __asan_init "$CLI"; then memory_limit=unlimited; fi

# bounded STATUS COMMAND...: expect, under 1 GB of address space and 60 s.
bounded() {
    want=$1; shift
    # shellcheck disable=SC3045 # dash, the sh of Debian, has ulimit -v
    (ulimit -v "$memory_limit" && exec timeout 60 "$@") >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $* ($(cat "$work/err"))"
}
# damaged BAD COMMAND...: the command with the drive's sectors BAD ("1,2") unreadable.
damaged() {
    bad=$1; shift
    LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$drive" MIRVEL_BAD_SECTORS="$bad" "$@"
}
# terminal_safe WHAT: standard output is valid UTF-8 and holds no control
# character but the newlines ending its lines (C0, DEL, NUL, C1 as UTF-8).
terminal_safe() {
    iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null 2>&1 || fail "$1: stdout is not valid UTF-8"
    ! LC_ALL=C grep -q "$(printf '[\001-\011\013-\037\177]')" "$work/out" ||
        fail "$1: a control character reaches the terminal: $(od -c "$work/out" | head -n 5)"
    ! LC_ALL=C grep -q "$(printf '\302[\200-\237]')" "$work/out" ||
        fail "$1: a C1 control reaches the terminal"
    [ "$(tr -d '\000' <"$work/out" | wc -c)" -eq "$(wc -c <"$work/out")" ] ||
        fail "$1: a NUL reaches the terminal"
}
# lines_are N WHAT: standard output is N lines.
lines_are() {
    [ "$(wc -l <"$work/out")" -eq "$1" ] || fail "$2: $(wc -l <"$work/out") lines, wanted $1: $(cat "$work/out")"
}
minfo_value() { minfo -i "$1" :: | sed -n "s/^$2: *\([0-9]*\).*/\1/p" | head -n 1; }
# The layout of a disk mkfs.fat made, from what minfo says of it.
root_sector() {
    echo $(($(minfo_value "$1" "reserved (boot) sectors") + $(minfo_value "$1" fats) *
        $(minfo_value "$1" "sectors per fat")))
}
data_sector() {
    echo $(($(root_sector "$1") + $(minfo_value "$1" "max available root directory slots") * 32 / 512))
}
cluster_of() { mshowfat -i "$1" "::$2" | grep -o '<[0-9]*' | head -n 1 | tr -d '<'; }
sector_of_cluster() { echo $(($(data_sector "$1") + ($2 - 2) * $(minfo_value "$1" "cluster size"))); }
# put IMAGE OFFSET FORMAT: writes what printf makes of FORMAT at the offset.
put() {
    # shellcheck disable=SC2059 # the format is the bytes to write
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}
# put16 IMAGE OFFSET VALUE: a little-endian 16-bit value (a cluster, a UTF-16 unit).
put16() { put "$1" "$2" "$(printf '\\%03o\\%03o' $(($3 & 255)) $(($3 >> 8 & 255)))"; }
echo "file" >"$work/file"

# 1. A directory that holds itself twice (each level of it doubles the
# paths through it), and a second entry of the root leading to it: listed
# once, bounded, each repeat named for what it is.
loop="$work/loop.img"
mkfs.fat -C "$loop" 1440 >/dev/null
mmd -i "$loop" ::/LOOP
cluster=$(cluster_of "$loop" /LOOP)
self=$(($(sector_of_cluster "$loop" "$cluster") * 512 + 2 * 32))   # after "." and ".."
put "$loop" "$self" 'SELF       \020'
put16 "$loop" $((self + 26)) "$cluster"
put "$loop" $((self + 32)) 'AGAIN      \020'
put16 "$loop" $((self + 32 + 26)) "$cluster"
alias=$(($(root_sector "$loop") * 512 + 32))
put "$loop" "$alias" 'ALIAS      \020'
put16 "$loop" $((alias + 26)) "$cluster"
bounded 0 "$CLI" files "$loop"
stdout_has "<DIR>  /LOOP/SELF  LOOPS BACK TO /LOOP"
stdout_has "<DIR>  /LOOP/AGAIN  LOOPS BACK TO /LOOP"
stdout_has "<DIR>  /ALIAS  SAME AS /LOOP"
stdout_has "0 files, 1 directories, 0 bytes; 2 loops; 1 second path"
lines_are 5 "self-pointing directory"
bounded 4 env LD_PRELOAD="$BAD" MIRVEL_BAD_DRIVE="$loop" MIRVEL_BAD_SECTORS=2000 \
    "$CLI" read --rescue --retries 0 --drive "$loop" "$work/loop-rescued.img"
stdout_has "directory /LOOP/SELF loops back to /LOOP: its files are listed there, once"
stdout_has "directory /ALIAS is a second path to /LOOP: its files are listed there, once"

# 2. Names that would drive the terminal: a long name made by mtools whose
# first characters become ESC [ 2 J (clear the screen), a newline, a
# carriage return, a C1 CSI, a lone surrogate, a right-to-left override and
# a character outside the Basic Multilingual Plane; a short name that would
# set the window's title; code page 437 letters in a short name.
names="$work/names.img"
mkfs.fat -C "$names" 1440 >/dev/null
mcopy -i "$names" "$work/file" "::/abcdefghijklm.txt"
mcopy -i "$names" "$work/file" ::/PLAIN.TXT
mcopy -i "$names" "$work/file" ::/CP437.TXT
plain_sector=$(sector_of_cluster "$names" "$(cluster_of "$names" /PLAIN.TXT)")
root=$(($(root_sector "$names") * 512))
piece=$((root + 32))   # the long name's first 13 characters: slot 0 holds its last piece
unit=0
for code in 27 91 50 74 10 13 155 55296 8238 55357 56832; do
    set -- 1 3 5 7 9 14 16 18 20 22 24 28 30
    shift "$unit"
    put16 "$names" $((piece + $1)) "$code"
    unit=$((unit + 1))
done
put "$names" $((root + 3 * 32)) '\033]0;PWN\007'
put "$names" $((root + 4 * 32)) '\216RGER\231'
bounded 0 "$CLI" files "$names"
terminal_safe "files of hostile names"
lines_are 4 "hostile names"
stdout_has '  /\x1b[2J\x0a\x0d\u009b'"$(printf '\357\277\275')"'\u202e'"$(printf '\360\237\230\200')"'lm.txt'
stdout_has '  /\x1b]0;PWN\x07.TXT'
stdout_has "  /$(printf '\303\204')RGER$(printf '\303\226').TXT"
drive="$names"
expect 4 damaged "$plain_sector" "$CLI" read --rescue --retries 0 --drive "$names" "$work/names-rescued.img"
terminal_safe "rescue report of hostile names"
stdout_has 'damaged file /\x1b]0;PWN\x07.TXT (1 of 1 sectors unreadable)'

# 3. A rescue whose root directory's only sector in use cannot be read:
# every file is lost from view, and the report, the exit status and the
# listing say so.
lost="$work/lost.img"
mkfs.fat -C "$lost" 1440 >/dev/null
mmd -i "$lost" ::/DOCS
mcopy -i "$lost" "$work/file" ::/DOCS/LETTER.TXT
mcopy -i "$lost" "$work/file" ::/A.TXT
root=$(root_sector "$lost")
drive="$lost"
expect 4 damaged "$root" "$CLI" read --rescue --retries 0 --drive "$lost" "$work/lost-rescued.img"
stdout_has "  root directory: hit"
stdout_has "  the root directory's sector $root is unreadable: the files listed there are lost from view"
stdout_has "  damage in all: 0 files or directories, 1 damaged part of the file system that hides files"
! grep -q "no file or directory is damaged" "$work/out" || fail "the report calls the lost root undamaged"
expect 1 "$CLI" files "$work/lost-rescued.img"
stdout_has "0 files, 0 directories, 0 bytes; 1 damaged part hides files"
stdout_has "Damage: the root directory's sector $root is unreadable: the files listed there are lost"
stdout_has "Damage from the map $work/lost-rescued.img.map: 1 sectors not rescued"
stderr_has "the listing of $work/lost-rescued.img is incomplete"

# 4. A tree a thousand levels deep, as mtools makes it: listed to its
# deepest file, its long paths shortened in the middle with what is left out.
deep="$work/deep.img"
mkfs.fat -C "$deep" 1440 >/dev/null
path=""
levels=""
for _ in $(seq 1000); do path="$path/D"; levels="$levels ::$path"; done
# shellcheck disable=SC2086 # one argument per level
mmd -i "$deep" $levels || fail "mmd of 1000 levels failed"
mcopy -i "$deep" "$work/file" "::$path/DEEPEST.TXT"
bounded 0 "$CLI" files "$deep"
lines_are 1002 "a tree of 1000 levels"
stdout_has "1 files, 1000 directories, 5 bytes"
deepest=$(grep "DEEPEST.TXT" "$work/out")
left_out=$(echo "$deepest" | sed -n 's/.*(\([0-9]*\) directories left out).*/\1/p')
shown=$(echo "${deepest%/DEEPEST.TXT}" | grep -o '/D' | wc -l)
if [ -z "$left_out" ] || [ $((left_out + shown)) -ne 1000 ]; then
    fail "the deepest file's path shows $shown levels and leaves out '$left_out': $deepest"
fi

finish
