// Knowing when the disk in a drive changes, without reading it: a series of
// disks waits for the person to take one out and put the next one in.
//
// A look never reads the disk.  Each platform file answers for the drives
// it knows (disk_change_posix.cpp, disk_change_win32.cpp); a regular file
// standing in for a drive follows one rule everywhere: no file at the path
// is an empty drive, a file there is a disk, and another file put there
// (another file identity, such as another inode) is another disk.
#pragma once

#include <memory>
#include <string>

// What one look at a drive found.
enum class DriveLook {
    Empty,        // no disk in the drive
    SameDisk,     // the disk the previous look found is still there
    AnotherDisk,  // a disk that no look has seen since the drive was last empty
};

class DiskChangeWatch {
public:
    virtual ~DiskChangeWatch() = default;

    // Looks at the drive once.  The first look that finds a disk, and the
    // first after an empty look or a change, say AnotherDisk.  Cheap: the
    // caller looks about once a second.
    virtual DriveLook Look() = 0;
};

// The watch of the drive at `path` (a device, a volume such as \\.\A:, or a
// regular file standing in for a drive), for the platform.
std::unique_ptr<DiskChangeWatch> WatchDiskChanges(const std::string& path);

// The rule of a regular file standing in for a drive, for a platform file
// to build on: `identity` says whether a file is at the path and which one.
class FileDiskWatch : public DiskChangeWatch {
public:
    // The identity of the file at the path (device and inode, volume and
    // file index), or empty when no file is there.
    using Identity = std::string;

    DriveLook Look() override;

protected:
    virtual Identity CurrentIdentity() = 0;

private:
    Identity m_last;  // of the disk seen last; empty after an empty look
};
