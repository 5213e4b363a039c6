// Disk changes on Linux: the floppy driver's disk-change line for its
// drives, a medium appearing and going for other block devices (a USB
// floppy drive is a SCSI disk), and the regular-file rule for stand-ins.
// Which rule a look follows is decided by what is at the path then.
#include "disk/disk_change.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
class Descriptor {
public:
    Descriptor(const std::string& path, int flags) : m_fd(open(path.c_str(), flags | O_CLOEXEC)) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

class PosixFileWatch : public FileDiskWatch {
public:
    explicit PosixFileWatch(std::string path) : m_path(std::move(path)) {}

protected:
    Identity CurrentIdentity() override
    {
        struct stat info;
        if (stat(m_path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            return {};
        return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
               std::to_string(static_cast<unsigned long long>(info.st_ino));
    }

private:
    std::string m_path;
};

// The floppy driver keeps FD_DISK_CHANGED set from the moment the drive's
// disk-change line rises (a disk taken out) until a disk is found in the
// drive again.  FDPOLLDRVSTAT asks the driver to look at the line without
// reading; only when it says changed is the device opened as a reader would
// open it, which the driver answers with ENXIO while the drive is empty,
// and by clearing the flag when a disk is in.
class FloppyDriverWatch : public DiskChangeWatch {
public:
    explicit FloppyDriverWatch(std::string path) : m_path(std::move(path)) {}

    DriveLook Look() override
    {
        if (m_seenDisk && !ChangeLineRaised())
            return DriveLook::SameDisk;
        const Descriptor reader(m_path, O_RDONLY);
        m_seenDisk = reader.Get() >= 0;
        return m_seenDisk ? DriveLook::AnotherDisk : DriveLook::Empty;
    }

private:
    bool ChangeLineRaised() const
    {
        const Descriptor poll(m_path, O_RDONLY | O_NONBLOCK);
        floppy_drive_struct state = {};
        if (poll.Get() < 0 || ioctl(poll.Get(), FDPOLLDRVSTAT, &state) != 0)
            return true;
        return (state.flags & FD_DISK_CHANGED) != 0;
    }

    std::string m_path;
    bool m_seenDisk = false;  // a disk was found and the line has not risen since
};

// A USB floppy drive without a disk refuses to be opened (ENOMEDIUM) or
// reports a size of 0; it tells no more, so another disk is a disk found
// after an empty look.
class MediumWatch : public DiskChangeWatch {
public:
    explicit MediumWatch(std::string path) : m_path(std::move(path)) {}

    DriveLook Look() override
    {
        const bool present = MediumPresent();
        const bool wasPresent = m_present;
        m_present = present;
        if (!present)
            return DriveLook::Empty;
        return wasPresent ? DriveLook::SameDisk : DriveLook::AnotherDisk;
    }

private:
    bool MediumPresent() const
    {
        const Descriptor device(m_path, O_RDONLY | O_NONBLOCK);
        std::uint64_t bytes = 0;
        return device.Get() >= 0 && ioctl(device.Get(), BLKGETSIZE64, &bytes) == 0 && bytes > 0;
    }

    std::string m_path;
    bool m_present = false;
};

class PosixDiskWatch : public DiskChangeWatch {
public:
    explicit PosixDiskWatch(const std::string& path) : m_path(path), m_file(path), m_floppy(path), m_medium(path) {}

    DriveLook Look() override
    {
        struct stat info;
        if (stat(m_path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
            return m_file.Look();
        if (major(info.st_rdev) == FLOPPY_MAJOR)
            return m_floppy.Look();
        return m_medium.Look();
    }

private:
    std::string m_path;
    PosixFileWatch m_file;
    FloppyDriverWatch m_floppy;
    MediumWatch m_medium;
};
}  // namespace

std::unique_ptr<DiskChangeWatch> WatchDiskChanges(const std::string& path)
{
    return std::make_unique<PosixDiskWatch>(path);
}
