// The drive list of POSIX systems, read from a sysfs and a /dev tree.
#pragma once

#include "disk/drive_list.h"

// Lists, sorted by path: every floppy drive (/dev/fdN with its sysfs entry),
// and every removable disk whose size is that of a known format's disk (720
// KB, 1.44 MB ...; disk/disk_format.h) or whose USB interface is that of a
// floppy drive (mass storage, UFI command set).  sysRoot and devRoot stand
// for /sys and /dev (tests give a fake tree); a device is listed only when
// its node exists under devRoot.
std::vector<DriveEntry> ListFloppyDrives(const std::string& sysRoot, const std::string& devRoot);

// The list where udisks2 runs: its floppy drives with their names
// (disk/udisks_drives.h), and the drives of the sysfs list it does not know.
// Sorted by path.
std::vector<DriveEntry> WithUdisksNames(const std::vector<DriveEntry>& udisks,
                                        const std::vector<DriveEntry>& sysfs);
