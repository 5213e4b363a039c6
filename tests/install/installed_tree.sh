#!/bin/sh
# Installs the build into a scratch prefix with `cmake --install` and runs
# the programs from there, as a user of the installed tree would: their
# versions, the stub rule (the start directory first, else the stub
# installed with the programs), a tree moved as a whole, and the desktop
# files and manual pages through Debian's validators and man.
# Usage: installed_tree.sh BUILD_DIR VERSION
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
BUILD=${1:?usage: installed_tree.sh BUILD_DIR VERSION}
VERSION=${2:?usage: installed_tree.sh BUILD_DIR VERSION}
app_id=org.mirvel.Mirvel

in_dir() { (cd "$1" && shift && "$@"); }
# starts_with FILE PREFIX_FILE: FILE begins with the bytes of PREFIX_FILE.
starts_with() { cmp -s -n "$(wc -c <"$2")" "$1" "$2" || fail "$1 does not begin with $2"; }
# png_size FILE: "WIDTHxHEIGHT" from the PNG header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

prefix="$work/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
grep -E '^-- (Installing|Up-to-date): ' "$work/install.log" | grep -vF -- ": $prefix/" &&
    fail "files were installed outside the prefix"
grep -qE '^-- Installing: ' "$work/install.log" || fail "cmake --install reported no file"

# Exactly these files, and nothing of the tests or benchmarks.
sizes="16 22 24 32 48 64 128 256"
{
    echo bin/mirvel
    echo bin/mirvel-cli
    echo libexec/mirvel/SFX.exe
    echo share/applications/$app_id.desktop
    echo share/metainfo/$app_id.metainfo.xml
    echo share/icons/hicolor/scalable/apps/$app_id.svg
    for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done
    echo share/man/man1/mirvel.1.gz
    echo share/man/man1/mirvel-cli.1.gz
    echo share/man/man1/mirvel-sfx.1.gz
    echo share/mirvel/homepage/index.html
} | sort >"$work/expected-files"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed-files"
diff "$work/expected-files" "$work/installed-files" >"$work/files.diff" ||
    { cat "$work/files.diff"; fail "the installed files differ from the expected list"; }
for program in bin/mirvel bin/mirvel-cli libexec/mirvel/SFX.exe; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done

# Versions, from the installed programs.
expect 0 "$prefix/bin/mirvel-cli" --version;             stdout_is "mirvel-cli (Mirvel) $VERSION"
expect 0 "$prefix/libexec/mirvel/SFX.exe" --version;     stdout_is "SFX.exe (Mirvel) $VERSION"
QT_QPA_PLATFORM=offscreen expect 0 "$prefix/bin/mirvel" --version
stdout_is "Mirvel $VERSION"

# The stub rule.  With no SFX.exe in the start directory, the installed one
# is used, and mirvel-cli says so.
head -c 1474560 /dev/urandom >"$work/drive"
mkdir "$work/plain" "$work/own"
expect 0 in_dir "$work/plain" "$prefix/bin/mirvel-cli" read --drive "$work/drive" disk.exe
stdout_has "Self-extracting image made with the stub $prefix/libexec/mirvel/SFX.exe"
starts_with "$work/plain/disk.exe" "$prefix/libexec/mirvel/SFX.exe"
expect 0 "$work/plain/disk.exe" --extract "$work/plain.img"; same "$work/drive" "$work/plain.img"

# An SFX.exe in the start directory comes first (here a stand-in for a
# Windows stub copied there).
printf '#!/bin/sh\necho "the stub of the start directory"\nexit 0\n' >"$work/own/SFX.exe"
expect 0 in_dir "$work/own" "$prefix/bin/mirvel-cli" read --drive "$work/drive" disk.exe
stdout_has "Self-extracting image made with the stub $work/own/SFX.exe"
starts_with "$work/own/disk.exe" "$work/own/SFX.exe"

# The tree moved as a whole still finds its own stub.
mv "$prefix" "$work/moved"
mkdir "$work/after-move"
expect 0 in_dir "$work/after-move" "$work/moved/bin/mirvel-cli" read --drive "$work/drive" disk.exe
stdout_has "Self-extracting image made with the stub $work/moved/libexec/mirvel/SFX.exe"
expect 0 "$work/after-move/disk.exe" --extract "$work/moved.img"; same "$work/drive" "$work/moved.img"

# Without either stub the disk is kept as a compressed image, and the
# message names both places.
mv "$work/moved/libexec/mirvel/SFX.exe" "$work/stub-aside"
mkdir "$work/nostub"
expect 1 in_dir "$work/nostub" "$work/moved/bin/mirvel-cli" read --drive "$work/drive" disk.exe
stderr_has "SFX.exe is not in $work/nostub, nor installed as $work/moved/libexec/mirvel/SFX.exe."
stderr_has "The disk's compressed image is kept as disk.cim."
absent "$work/nostub/disk.exe"
mv "$work/stub-aside" "$work/moved/libexec/mirvel/SFX.exe"

# Desktop files: Debian's validators, and icons drawn at their sizes.
desktop-file-validate "$work/moved/share/applications/$app_id.desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate failed: $(cat "$work/desktop.log")"
grep -E ': (error|warning):' "$work/desktop.log" && fail "desktop-file-validate warns"
grep -qx "Icon=$app_id" "$work/moved/share/applications/$app_id.desktop" ||
    fail "the menu entry does not name the program's icon"
grep -qx "Categories=System;Utility;" "$work/moved/share/applications/$app_id.desktop" ||
    fail "the menu entry's categories are not System;Utility;"
appstreamcli validate --no-net "$work/moved/share/metainfo/$app_id.metainfo.xml" \
    >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate failed: $(cat "$work/appstream.log")"
for size in $sizes; do
    got=$(png_size "$work/moved/share/icons/hicolor/${size}x$size/apps/$app_id.png")
    [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is $got"
done

# Manual pages: man renders each without complaint, with its name and
# the program's options.
for page in mirvel:--drive mirvel-cli:--version mirvel-sfx:--extract; do
    name=${page%%:*}
    option=${page#*:}
    MANWIDTH=80 man --warnings -l "$work/moved/share/man/man1/$name.1.gz" \
        >"$work/man.txt" 2>"$work/man.err" || fail "man -l $name.1.gz failed"
    [ -s "$work/man.err" ] && fail "man warns about $name.1: $(cat "$work/man.err")"
    grep -q "^NAME" "$work/man.txt" || fail "$name.1 has no NAME section"
    grep -q "^ *$name\b.* - " "$work/man.txt" || fail "$name.1 does not name $name"
    grep -qF -- "$option" "$work/man.txt" || fail "$name.1 lacks $option"
    grep -qF "Mirvel $VERSION" "$work/man.txt" || fail "$name.1 lacks the version"
done

finish
