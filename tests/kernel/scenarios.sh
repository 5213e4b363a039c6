# The scenarios of the kernel tests, each in three parts that share a name:
#   setup_NAME  on the host: makes the disks ($work) and the drives QEMU gets
#   guest_NAME  in the guest: runs the programs against /dev/fd0 or /dev/sda
#               and reports (run, digest, ask: see guest_init.sh)
#   check_NAME  on the host: checks the report and the disk files after QEMU
#               ended (expect_*: see run_scenario.sh)
# The guest sees the files that setup_NAME hands it with to_guest in /data.
# shellcheck shell=sh disable=SC2154,SC2162 # "run read ..." labels a run; it is no read

# A disk read byte for byte, then an image written onto it byte for byte.
setup_floppy_read_write() {
    random_disk disk.img && random_disk source.img && to_guest source.img
    floppy_drive disk.img
}
guest_floppy_read_write() {
    load_floppy
    run read mirvel-cli read /tmp/disk.img
    digest read /tmp/disk.img
    run write mirvel-cli write /data/source.img
}
check_floppy_read_write() {
    expect_exit read 0
    expect_err read "Image creation successful."
    expect_file read disk.img.orig
    expect_exit write 0
    expect_err write "Image Writting Completed"
    verified write source.img
    expect_same disk.img source.img
}

# verified LABEL IMAGE: the write was read back from the drive and what
# came back is IMAGE.
verified() {
    expect_out "$1" "Verifying Floppy [1440 KB 100%]"
    expect_out "$1" "SHA-256: $(sha256sum <"$work/$2" | cut -d ' ' -f 1)"
}

# Disks of other formats through the floppy driver, each read whole and
# written back whole: a 720 KB disk in a 1.44 MB drive (the driver detects
# it), a DMF disk (the driver takes it for 1.44 MB; its boot sector says 21
# sectors a track) and a 2.88 MB disk in a 2.88 MB drive.  Each image is
# refused on a disk of another format.
other_format_setup() {  # other_format_setup BYTES DRIVE-TYPE MFORMAT-OPTION...
    bytes=$1 type=$2
    shift 2
    formatted_disk disk.img "$bytes" "$@" && formatted_disk source.img "$bytes" "$@" &&
        to_guest source.img && random_disk standard.img && to_guest standard.img
    floppy_drive disk.img
    floppy_drive_type "$type"
}
other_format_guest() {
    load_floppy
    run read mirvel-cli read /tmp/disk.img
    digest read /tmp/disk.img
    run wrong mirvel-cli write /data/standard.img
    run write mirvel-cli write /data/source.img
}
other_format_check() {  # other_format_check DESCRIPTION
    expect_exit read 0
    expect_err read "Image creation successful."
    expect_err read "$1"
    expect_no_err read "boot sector"
    expect_file read disk.img.orig
    expect_exit wrong 1
    expect_err wrong "1.44 MB, 3.5-inch high density"
    expect_err wrong "formatting a disk is not Mirvel's job"
    expect_exit write 0
    expect_err write "Image Writting Completed"
    expect_same disk.img source.img
}
setup_floppy_720k_disk() { other_format_setup 737280 144 -f 720; }
guest_floppy_720k_disk() { other_format_guest; }
check_floppy_720k_disk() { other_format_check "720 KB, 3.5-inch double density"; }
setup_floppy_dmf_disk() { other_format_setup 1720320 144 -t 80 -h 2 -s 21; }
guest_floppy_dmf_disk() { other_format_guest; }
check_floppy_dmf_disk() { other_format_check "DMF 1.68 MB, 3.5-inch high density"; }
setup_floppy_2880k_disk() { other_format_setup 2949120 288 -f 2880; }
guest_floppy_2880k_disk() { other_format_guest; }
check_floppy_2880k_disk() { other_format_check "2.88 MB, 3.5-inch extra density"; }

# The same formats on disks whose boot sector holds no BPB (a data disk, or
# a damaged boot sector: here all zeros), so only the disk itself can tell:
# the driver stops at the first format whose sector 1 reads.  Each is read
# whole, the image byte for byte the disk QEMU was given, and another disk's
# worth written back whole.
blank_boot_disk() {  # blank_boot_disk NAME BYTES
    head -c "$2" /dev/urandom >"$work/$1"
    dd if=/dev/zero of="$work/$1" bs=512 count=1 conv=notrunc 2>/dev/null
    cp "$work/$1" "$work/$1.orig"
}
blank_boot_setup() {  # blank_boot_setup BYTES DRIVE-TYPE
    blank_boot_disk disk.img "$1" && blank_boot_disk source.img "$1" && to_guest source.img
    floppy_drive disk.img
    floppy_drive_type "$2"
}
blank_boot_guest() {
    load_floppy
    run read mirvel-cli read /tmp/disk.img
    digest read /tmp/disk.img
    run write mirvel-cli write /data/source.img
}
blank_boot_check() {  # blank_boot_check DESCRIPTION
    expect_exit read 0
    expect_err read "Image creation successful."
    expect_err read "$1"
    expect_file read disk.img.orig
    expect_exit write 0
    expect_err write "Image Writting Completed"
    expect_same disk.img source.img
}
setup_floppy_dmf_blank_boot_sector() { blank_boot_setup 1720320 144; }
guest_floppy_dmf_blank_boot_sector() { blank_boot_guest; }
check_floppy_dmf_blank_boot_sector() { blank_boot_check "DMF 1.68 MB, 3.5-inch high density"; }
setup_floppy_2880k_blank_boot_sector() { blank_boot_setup 2949120 288; }
guest_floppy_2880k_blank_boot_sector() { blank_boot_guest; }
check_floppy_2880k_blank_boot_sector() { blank_boot_check "2.88 MB, 3.5-inch extra density"; }

# A write-protected disk can be read; a write is refused before it starts.
setup_floppy_write_protected() {
    random_disk disk.img && random_disk source.img && to_guest source.img
    protected_floppy_drive disk.img
}
guest_floppy_write_protected() {
    load_floppy
    run read mirvel-cli read /tmp/disk.img
    digest read /tmp/disk.img
    run write mirvel-cli write /data/source.img
}
check_floppy_write_protected() {
    expect_exit read 0
    expect_file read disk.img.orig
    expect_exit write 1
    expect_err write "the disk is write-protected"
    expect_no_err write "Completed"
    expect_same disk.img disk.img.orig
}

# No disk in the drive: both jobs say so in words, and claim nothing.  Then
# the user inserts a disk and tries again: the driver refuses the first open
# after the change as if the drive were still empty.
setup_floppy_empty_drive() {
    random_disk source.img && to_guest source.img
    random_disk inserted.img
    empty_floppy_drive
}
guest_floppy_empty_drive() {
    load_floppy
    run read mirvel-cli read /tmp/disk.img
    run write mirvel-cli write /data/source.img
    ask change inserted.img
    run again mirvel-cli write /data/source.img
}
check_floppy_empty_drive() {
    expect_exit read 1
    expect_err read "There is no disk in the drive /dev/fd0."
    expect_no_err read "successful"
    expect_exit write 1
    expect_err write "There is no disk in the drive /dev/fd0."
    expect_no_err write "Completed"
    expect_exit again 0
    expect_same inserted.img source.img
}

# Two reads with a disk change between them, by two processes; another
# program keeps the drive open all the while, so the kernel keeps the first
# disk's blocks unless someone drops them.
disk_change_setup() {
    random_disk first.img && random_disk second.img
}
disk_change_guest() {
    load_floppy
    exec 4</dev/fd0
    run first mirvel-cli read /tmp/first.img
    digest first /tmp/first.img
    ask change second.img "$1"
    run second mirvel-cli read /tmp/second.img
    digest second /tmp/second.img
    exec 4<&-
}
disk_change_check() {
    expect_exit first 0
    expect_file first first.img.orig
    expect_exit second 0
    expect_file second second.img.orig
}
setup_floppy_disk_change() { disk_change_setup && floppy_drive first.img; }
guest_floppy_disk_change() { disk_change_guest read-write; }
check_floppy_disk_change() { disk_change_check; }
setup_floppy_disk_change_write_protected() { disk_change_setup && protected_floppy_drive first.img; }
guest_floppy_disk_change_write_protected() { disk_change_guest read-only; }
check_floppy_disk_change_write_protected() { disk_change_check; }

# The dialog runs its jobs in one process: read a disk, change it, write
# the other one.  Between them another program glances at the disk's first
# sector, as a file manager would, and leaves the drive's head on track 0:
# then the driver refuses the first open after the change as if the drive
# were empty.
setup_floppy_read_change_write_one_process() {
    random_disk first.img && random_disk second.img && random_disk source.img
    to_guest source.img
    floppy_drive first.img
}
guest_floppy_read_change_write_one_process() {
    load_floppy
    run jobs job_sequence read=/tmp/first.img "sh=dd if=/dev/fd0 of=/dev/null count=1 2>/dev/null" \
        "sh=ask change second.img" write=/data/source.img
    digest jobs /tmp/first.img
}
check_floppy_read_change_write_one_process() {
    expect_exit jobs 0
    expect_out jobs "read=/tmp/first.img: succeeded"
    expect_out jobs "write=/data/source.img: succeeded"
    expect_file jobs first.img.orig
    expect_same first.img first.img.orig
    expect_same second.img source.img
}

# ... and write a disk, change it, write the other one.
setup_floppy_write_change_write_one_process() {
    random_disk first.img && random_disk second.img
    random_disk source1.img && random_disk source2.img
    to_guest source1.img && to_guest source2.img
    floppy_drive first.img
}
guest_floppy_write_change_write_one_process() {
    load_floppy
    run jobs job_sequence write=/data/source1.img "sh=ask change second.img" \
        write=/data/source2.img
}
check_floppy_write_change_write_one_process() {
    expect_exit jobs 0
    expect_out jobs "write=/data/source1.img: succeeded"
    expect_out jobs "write=/data/source2.img: succeeded"
    expect_same first.img source1.img
    expect_same second.img source2.img
}

# A series of three disks through the floppy driver, one of them 720 KB:
# mirvel-cli batch waits in the background, and each time it asks for the
# next disk the host changes it through QEMU's monitor.  The batch must
# notice each change from the driver's disk-change line, never read a disk
# twice, and end after the third.
setup_floppy_series() {
    random_disk first.img && formatted_disk second.img 737280 -f 720 && random_disk third.img
    floppy_drive first.img
}
# series_wait COUNT: waits (up to 60 s) for the batch's COUNTth request for
# the next disk.
# The batch's output file may not be there yet (the shell that makes it may
# not have run): that counts as no line, never as a bad number that would end
# the wait at once.
series_wait() {
    tries=0
    while [ "$(cat /tmp/series.out 2>/dev/null | grep -c "Insert the next disk")" -lt "$1" ] &&
        [ "$tries" -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
}
# Waits for the batch and reports its exit status and every line it wrote.
series_end() {
    wait "$1"
    report "series exit $?"
    while IFS= read -r line; do report "series out $line"; done </tmp/series.out
    while IFS= read -r line; do report "series err $line"; done </tmp/series.err
}
guest_floppy_series() {
    load_floppy
    mirvel-cli batch --into /tmp/series --count 3 >/tmp/series.out 2>/tmp/series.err &
    batch=$!
    series_wait 1
    ask change second.img
    series_wait 2
    ask change third.img
    series_end "$batch"
    digest first /tmp/series/disk-0001.img
    digest second /tmp/series/disk-0002.img
    digest third /tmp/series/disk-0003.img
    run catalogue cat /tmp/series/catalogue.csv
}
check_floppy_series() {
    expect_exit series 0
    expect_out series "Saved disk-0001.img: 1.44 MB"
    expect_out series "Saved disk-0002.img: 720 KB"
    expect_out series "Saved disk-0003.img: 1.44 MB"
    expect_out series "3 disks saved (0 with bad sectors), 0 failed"
    expect_file first first.img.orig
    expect_file second second.img.orig
    expect_file third third.img.orig
    expect_out catalogue "disk-0003,3,disk-0003.img"
}

# A series through a USB drive whose disk is taken out and another put in
# by the monitor: the second disk's sector 100 cannot be read, so it is
# rescued with its map and the batch exits 4.
setup_usb_series() {
    random_disk first.img && random_disk second.img
    cp "$work/second.img" "$work/rescued.img"
    dd if=/dev/zero of="$work/rescued.img" bs=512 seek=100 count=1 conv=notrunc 2>/dev/null
    printf '[inject-error]\nevent = "read_aio"\nerrno = "5"\nsector = "100"\n' >"$work/rules.conf"
    removable_usb_drive first.img
}
guest_usb_series() {
    load_usb
    mirvel-cli batch --into /tmp/series --drive /dev/sda --count 2 >/tmp/series.out 2>/tmp/series.err &
    batch=$!
    series_wait 1
    ask eject_usb
    sleep 3
    ask change_usb second.img rules.conf
    series_end "$batch"
    digest first /tmp/series/disk-0001.img
    digest second /tmp/series/disk-0002.img
    run map cat /tmp/series/disk-0002.img.map
}
check_usb_series() {
    expect_exit series 4
    expect_out series "Saved disk-0001.img: 1.44 MB, no label, 0 bad sectors"
    expect_out series "Saved disk-0002.img: 1.44 MB, no label, 1 bad sector (map /tmp/series/disk-0002.img.map)"
    expect_file first first.img.orig
    expect_file second rescued.img
    expect_out map "0x0000C800  0x00000200  -"
}

# A USB floppy drive is a SCSI disk, where the floppy driver's ioctls fail.
setup_usb_read_write() {
    random_disk stick.img && random_disk source.img && to_guest source.img
    usb_drive stick.img
}
guest_usb_read_write() {
    load_usb
    run read mirvel-cli read --drive /dev/sda /tmp/stick.img
    digest read /tmp/stick.img
    run write mirvel-cli write --drive /dev/sda /data/source.img
}
check_usb_read_write() {
    expect_exit read 0
    expect_err read "Image creation successful."
    expect_file read stick.img.orig
    expect_exit write 0
    expect_err write "Image Writting Completed"
    verified write source.img
    expect_same stick.img source.img
}

# Sector 2000 takes its write but cannot be read back once the write has
# been flushed (the error comes into force at the flush, so the kernel's
# own reads of a page around a partly written one still work): the verify,
# which reads past the kernel's buffers that still hold the sector just
# written, fails and names it.
setup_usb_verify_error() {
    random_disk stick.img && random_disk source.img && to_guest source.img
    printf '[set-state]\nevent = "flush_to_disk"\nstate = "1"\nnew_state = "2"\n\n[inject-error]\nevent = "read_aio"\nerrno = "5"\nsector = "2000"\nstate = "2"\n' >"$work/rules.conf"
    usb_drive stick.img rules.conf
}
guest_usb_verify_error() {
    load_usb
    run write mirvel-cli write --drive /dev/sda /data/source.img
}
check_usb_verify_error() {
    expect_exit write 1
    expect_err write "sector 2000 (cylinder 55, head 1, sector 3)"
    expect_err write "could not be read back"
    expect_no_err write "Completed"
    expect_same stick.img source.img
}

# Sector 100 cannot be read: the read fails there and keeps the 100 sectors
# before it.
setup_usb_read_error() {
    random_disk stick.img
    printf '[inject-error]\nevent = "read_aio"\nerrno = "5"\nsector = "100"\n' >"$work/rules.conf"
    usb_drive stick.img rules.conf
}
guest_usb_read_error() {
    load_usb
    run read mirvel-cli read --drive /dev/sda /tmp/stick.img
    digest read /tmp/stick.img
}
check_usb_read_error() {
    expect_exit read 1
    expect_err read "Ooops!!! An Error: Input/output error"
    expect_err read "Reading stopped at sector 100 (cylinder 2, head 1, sector 11)."
    expect_err read "it holds the first 100 of 2880 sectors."
    expect_no_err read "successful"
    expect_file read stick.img.orig 51200
}

# A rescue goes past the unreadable sector 100: every other sector exact,
# sector 100 zeros and bad in the map, exit 4.  A resume reads only sector
# 100 again and leaves the rest as it was.  The read of track 5 (sectors 90
# to 107) stops short before the cache page that holds sector 100 (sectors
# 96 to 103): the rescue keeps the 6 sectors before it (48 KB in all),
# leaves the other 12 of the track for the sector-by-sector pass (the
# system went over all of them) and goes on with track 6, at sector 108.
setup_usb_rescue() {
    random_disk stick.img
    cp "$work/stick.img" "$work/rescued.img"
    dd if=/dev/zero of="$work/rescued.img" bs=512 seek=100 count=1 conv=notrunc 2>/dev/null
    printf '[inject-error]\nevent = "read_aio"\nerrno = "5"\nsector = "100"\n' >"$work/rules.conf"
    usb_drive stick.img rules.conf
}
guest_usb_rescue() {
    load_usb
    run rescue mirvel-cli read --rescue --retries 1 --drive /dev/sda /tmp/stick.img
    digest rescue /tmp/stick.img
    run map cat /tmp/stick.img.map
    run resume mirvel-cli read --rescue --retries 1 --drive /dev/sda /tmp/stick.img
    digest resume /tmp/stick.img
}
check_usb_rescue() {
    expect_exit rescue 4
    expect_out rescue "track by track, sector 108, 48 KB rescued, 12 bad"
    expect_out rescue "Rescued 2,879 of 2,880 sectors"
    expect_out rescue "sector 100 (cylinder 2, head 1, sector 11)"
    expect_file rescue rescued.img
    expect_out map "0x0000C800  0x00000200  -"
    expect_exit resume 4
    expect_out resume "Rescued 2,879 of 2,880 sectors"
    expect_file resume rescued.img
}

# Sector 2000 cannot be written: the write fails and says so.
setup_usb_write_error() {
    random_disk stick.img && random_disk source.img && to_guest source.img
    printf '[inject-error]\nevent = "write_aio"\nerrno = "5"\nsector = "2000"\n' >"$work/rules.conf"
    usb_drive stick.img rules.conf
}
guest_usb_write_error() {
    load_usb
    run write mirvel-cli write --drive /dev/sda /data/source.img
}
check_usb_write_error() {
    expect_exit write 1
    expect_err write "Ooops!!! An Error"
    expect_no_err write "Completed"
}

