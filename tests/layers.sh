#!/bin/sh
# The arrows between the core's folders point one way: each folder includes
# only from the folders below it, and none includes a toolkit's header.
#   flux/      (flux images, MFM decoding)  may use: platform
#   disk/      (the sector layer)          may use: flux, platform
#   image/     (image formats)             may use: disk, platform
#   rescue/    (the rescue, its map, FAT12) may use: disk, image, platform
#   jobs/      (jobs and their stages)     may use: disk, image, rescue, platform
#   series/    (a series of disks, its catalogue) may use: jobs, disk, image, rescue, platform
#   sim/       (the drive timing model)    may use: disk, platform
#   controls/  (toolkit-free painters)     may use: nothing of ours
#   dialog/    (toolkit-free dialog logic) may use: controls, series, jobs, rescue, image, disk, platform
# and the front ends: the console programs, which share console/, and the two
# dialogs (qt/, win32/), none of which reaches into another:
#   console/   (what both share)           may use: series, jobs, rescue, image, disk, platform
#   cli/, sfx/ (mirvel-cli, SFX.exe)       may use: console, series, jobs, rescue, image, disk, platform
# mirvel/ is the build's own generated header folder, open to all.
# Usage: layers.sh SOURCE_DIR
cd "${1:?usage: layers.sh SOURCE_DIR}" || exit 2
failures=0

# check FOLDER ALLOWED...: every "x/..." include of FOLDER's own files (not
# those of its host subfolders) names FOLDER itself, mirvel, or an ALLOWED.
check() {
    folder=$1; shift
    allowed="$folder mirvel $*"
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        for used in $(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)/.*|\1|p' "$file" | sort -u); do
            case " $allowed " in
            *" $used "*) ;;
            *) echo "FAIL: $file includes from $used/"; failures=$((failures + 1)) ;;
            esac
        done
        if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
            echo "FAIL: $file includes a Qt header"; failures=$((failures + 1))
        fi
    done
}

check platform
check flux platform
check disk flux platform
check image disk platform
check rescue disk image platform
check jobs disk image rescue platform
check series jobs disk image rescue platform
check sim disk platform
check controls
check dialog controls series jobs rescue image disk platform
check console series jobs rescue image disk platform
check cli console series jobs rescue image disk platform
check sfx console series jobs rescue image disk platform

# The two dialog front ends never reach into each other.
apart() {
    for file in $(find "$1" -name '*.h' -o -name '*.cpp'); do
        if grep -Eq "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$2/" "$file"; then
            echo "FAIL: $file includes from $2/"; failures=$((failures + 1))
        fi
    done
}
apart qt win32
apart win32 qt

[ "$failures" -eq 0 ] || { echo "$failures include(s) point the wrong way"; exit 1; }
echo "all includes point one way"
