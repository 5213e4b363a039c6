// The drives a person can choose from: the floppy drives the system has and
// the removable disks that look like a floppy drive.  One implementation per
// platform: drive_list_posix.cpp (sysfs) and drive_list_win32.cpp (drive
// letters).
#pragma once

#include <string>
#include <vector>

struct DriveEntry {
    std::string path;         // the device: /dev/fd0, /dev/sdb, \\.\A:
    std::string description;  // e.g. "floppy drive", "USB floppy drive TEAC FD-05PUB"
};

// The system's floppy drives and floppy-sized removable disks, sorted by
// path; empty when there are none or the system cannot tell.
std::vector<DriveEntry> ListFloppyDrives();
