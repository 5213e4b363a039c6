// The drives a person can choose from: the floppy drives the system has and
// the removable disks that look like a floppy drive.
#pragma once

#include <string>
#include <vector>

struct DriveEntry {
    std::string path;         // the device, e.g. /dev/fd0 or /dev/sdb
    std::string description;  // e.g. "floppy drive", "USB floppy drive TEAC FD-05PUB"
};

// Lists, sorted by path: every floppy drive (/dev/fdN with its sysfs entry),
// and every removable disk whose size is that of a known format's disk (720
// KB, 1.44 MB ...; disk/disk_format.h) or whose USB interface is that of a floppy drive (mass storage, UFI command set).
// sysRoot and devRoot stand for /sys and /dev (tests give a fake tree); a
// device is listed only when its node exists under devRoot.
std::vector<DriveEntry> ListFloppyDrives(const std::string& sysRoot = "/sys",
                                         const std::string& devRoot = "/dev");
