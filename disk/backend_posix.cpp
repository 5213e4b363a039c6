// POSIX backend: the drive is a path (a floppy device, a USB drive's disk
// device, or a regular file standing in for a drive) reached through one
// file descriptor that stays open across transfers until ResetDrive or
// ReleaseDrive (every job releases the drive when it starts and ends).
//
// Invariant: g_fd is -1 or an open descriptor of DrivePath(); g_fdWritable
// tells whether it was opened read-write, holding the drive's exclusive
// lock, or read-only, holding a shared lock (disk/drive_lock_posix.h).  A
// read-only descriptor is never used for a write: writing after reading
// closes it and opens the drive afresh, so a lock is never upgraded in
// place and two processes can never wait for each other.  g_directFd is -1
// or a second descriptor of the same block device opened with O_DIRECT
// (ReadFromMedium), which reads use while it is open; it closes with g_fd.

#include "disk/drive_in_use.h"
#include "disk/drive_permission.h"
#include "disk/drive_lock_posix.h"
#include "disk/geometry.h"
#include "disk/posix_last_error.h"
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fd.h>
#include <linux/fs.h>
#endif

namespace {
int g_fd = -1;
bool g_fdWritable = false;
int g_directFd = -1;

int OpenOnce(int accessMode)
{
    int fd;
    do
        fd = open(DrivePath().c_str(), accessMode | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens and locks the drive; a drive that another program holds fails with
// EWOULDBLOCK.  Linux's floppy driver refuses the first open after a disk
// change with ENXIO, as if the drive were empty, while it takes note of the
// change; the next open finds the new disk.  An empty drive refuses both.
int OpenDrive(int accessMode, DriveLockKind lock)
{
    int fd = OpenOnce(accessMode);
    if (fd < 0 && errno == ENXIO)
        fd = OpenOnce(accessMode);
    if (fd >= 0 && !LockDrive(fd, lock)) {
        close(fd);
        errno = EWOULDBLOCK;
        return -1;
    }
    return fd;
}

// A floppy drive without a disk refuses the open with ENXIO ("No such device
// or address"), a USB drive's disk device with ENOMEDIUM.
bool MeansNoDisk(int error)
{
    return error == ENXIO || error == ENOMEDIUM;
}

void RecordOpenFailure(int error)
{
    if (error == EWOULDBLOCK)
        RecordDiskErrorText(DriveInUseText(DrivePath()));
    else if (error == EACCES || error == EPERM)
        RecordDiskErrorText(DrivePermissionText(DrivePath(), std::strerror(error)));
    else if (error == EROFS)
        RecordDiskErrorText(std::string(std::strerror(error)) + ": the disk is write-protected.");
    else if (MeansNoDisk(error))
        RecordDiskErrorText("There is no disk in the drive " + DrivePath() +
                            ". Insert a disk and try again.");
    else
        RecordDiskErrno(error);
}

void CloseDrive()
{
    if (g_directFd >= 0)
        close(g_directFd);
    g_directFd = -1;
    if (g_fd >= 0)
        close(g_fd);
    g_fd = -1;
    g_fdWritable = false;
}

// Reading needs only a read-only descriptor, which a write-protected disk
// also gives, and shares the drive with other readers.
bool EnsureOpenForReading()
{
    if (g_fd >= 0)
        return true;
    g_fd = OpenDrive(O_RDONLY, DriveLockKind::Shared);
    g_fdWritable = false;
    if (g_fd < 0) {
        RecordOpenFailure(errno);
        return false;
    }
    return true;
}

bool EnsureOpenForWriting()
{
    if (g_fd >= 0 && g_fdWritable)
        return true;
    CloseDrive();
    g_fd = OpenDrive(O_RDWR, DriveLockKind::Exclusive);
    if (g_fd < 0) {
        RecordOpenFailure(errno);
        return false;
    }
    g_fdWritable = true;
    return true;
}

std::string DescribeSectors(int cylinder, int sector, int head, int count)
{
    char text[128];
    const int first = SectorNumber(cylinder, head, sector);
    if (count == 1)
        std::snprintf(text, sizeof text, "sector %d (cylinder %d, head %d, sector %d)", first,
                      cylinder, head, sector);
    else
        std::snprintf(text, sizeof text, "sectors %d to %d (cylinder %d, head %d, sectors %d to %d)",
                      first, first + count - 1, cylinder, head, sector, sector + count - 1);
    return text;
}

// Moves up to `length` bytes at offset with pread or pwrite, going on after
// partial transfers.  Returns the number of bytes really moved; if fewer than
// asked and errno is 0, the drive ended.
template <typename Transfer>
int TransferBytes(Transfer transfer, off_t offset, int length)
{
    int done = 0;
    errno = 0;
    while (done < length) {
        const ssize_t moved = transfer(done, offset + done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += static_cast<int>(moved);
    }
    return done;
}

void RecordShortTransfer(const char* verb, int done, int cylinder, int sector, int head, int count)
{
    if (errno != 0) {
        RecordDiskErrno(errno);
        return;
    }
    RecordDiskErrorText("Only " + std::to_string(done) + " of " +
                        std::to_string(count * kBytesPerSector) + " bytes of " +
                        DescribeSectors(cylinder, sector, head, count) + " could be " + verb +
                        ": the drive ends there.");
}

bool IsBlockDevice(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
}

// The kernel reads a block device through its cache a page (eight sectors)
// at a time, and fails every sector of a page that holds one bad sector.
// Read past the cache (O_DIRECT), the sector answers for itself.  Returns
// the number of bytes read as TransferBytes does; errno is left as it was
// where the drive is no block device.
int ReadPastTheCache(std::uint8_t* data, off_t offset)
{
    if (!IsBlockDevice(g_fd))
        return 0;
    const int fd = OpenOnce(O_RDONLY | O_DIRECT);
    if (fd < 0)
        return 0;
    alignas(4096) std::uint8_t aligned[kBytesPerSector];
    const int done = TransferBytes(
        [&](int from, off_t at) { return pread(fd, aligned + from, kBytesPerSector - from, at); },
        offset, kBytesPerSector);
    const int error = errno;
    close(fd);
    errno = error;
    std::memcpy(data, aligned, static_cast<std::size_t>(done));
    return done;
}

// The buffer is filled only when every sector was read.  A whole track that
// fails is read again sector by sector by the layer above, and a single
// sector that fails is tried once more past the cache.  After
// ReadFromMedium every read goes past the cache.
int PosixReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!EnsureOpenForReading())
        return 1;
    // O_DIRECT transfers need memory aligned to the device's block size.
    alignas(4096) std::uint8_t data[kSectorsPerTrack * kBytesPerSector];
    const int length = count * kBytesPerSector;
    const off_t offset = SectorByteOffset(cylinder, head, sector);
    const int fd = g_directFd >= 0 ? g_directFd : g_fd;
    int done = TransferBytes(
        [&](int from, off_t at) { return pread(fd, data + from, length - from, at); }, offset,
        length);
    if (done < length && errno == EIO && count == 1 && g_directFd < 0)
        done = ReadPastTheCache(data, offset);
    if (done < length) {
        RecordShortTransfer("read", done, cylinder, sector, head, count);
        return 1;
    }
    std::memcpy(buffer, data, length);
    return 0;
}

int PosixWriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!EnsureOpenForWriting())
        return 1;
    const int length = count * kBytesPerSector;
    const int done = TransferBytes(
        [&](int from, off_t at) { return pwrite(g_fd, buffer + from, length - from, at); },
        SectorByteOffset(cylinder, head, sector), length);
    if (done < length) {
        RecordShortTransfer("written", done, cylinder, sector, head, count);
        return 1;
    }
    return 0;
}

int PosixFlush()
{
    if (g_fd < 0)
        return 0;
    if (fsync(g_fd) != 0) {
        RecordDiskErrno(errno);
        return 1;
    }
    return 0;
}

// The kernel's floppy driver keeps the blocks of the last disk; dropping them
// makes sure a changed disk is never served from that cache, also where the
// drive does not signal the change.  FDFLUSH is refused (EPERM) on the
// read-only descriptor that reading uses (and that a write-protected disk
// allows at most); Linux opens a block device with both access bits set
// (O_ACCMODE) for ioctls alone.  On other block devices, such as a USB
// drive's, the ioctl fails harmlessly.
void DropCachedBlocks()
{
#if defined(__linux__)
    if (!IsBlockDevice(g_fd))
        return;
    const int fd = OpenOnce(O_ACCMODE | O_NONBLOCK);
    if (fd >= 0) {
        ioctl(fd, FDFLUSH);
        close(fd);
    }
#endif
}

// A regular file standing in for a drive has no cache apart from itself.  On
// a block device the floppy driver's track buffer and the block device's
// buffers are dropped (FDFLUSH; BLKFLSBUF, which needs privileges and may be
// refused harmlessly since O_DIRECT passes those buffers anyway), and a
// second descriptor reads past them.  The first descriptor stays open, and
// with it the drive's lock.
int PosixReadUncached()
{
    if (!EnsureOpenForReading())
        return 1;
    if (!IsBlockDevice(g_fd) || g_directFd >= 0)
        return 0;
    DropCachedBlocks();
#if defined(__linux__)
    ioctl(g_fd, BLKFLSBUF, 0);
#endif
    // A dropped floppy cache looks like a disk change to the driver, whose
    // first open after one fails with ENXIO (see OpenDrive).
    g_directFd = OpenOnce(O_RDONLY | O_DIRECT);
    if (g_directFd < 0 && errno == ENXIO)
        g_directFd = OpenOnce(O_RDONLY | O_DIRECT);
    if (g_directFd < 0) {
        RecordDiskErrno(errno);
        return 1;
    }
    return 0;
}

// Closes the drive and probes it: opened again, with its lock held so that
// no other program's work on it is disturbed, it drops its cached blocks
// and is closed.
void PosixReset()
{
    CloseDrive();
    if (EnsureOpenForReading()) {
        DropCachedBlocks();
        CloseDrive();
    }
}

// A block device is asked past its caches: the floppy driver's buffers are
// dropped and the sector is read with O_DIRECT.  A regular file standing in
// for a drive has nothing to go past.
int PosixReadFromMedium(std::uint8_t* buffer, int cylinder, int sector, int head)
{
    if (!EnsureOpenForReading())
        return 1;
    if (!IsBlockDevice(g_fd))
        return PosixReadSectors(buffer, cylinder, sector, head, 1);
    DropCachedBlocks();
    std::uint8_t data[kBytesPerSector];
    const int done = ReadPastTheCache(data, SectorByteOffset(cylinder, head, sector));
    if (done < kBytesPerSector) {
        RecordShortTransfer("read", done, cylinder, sector, head, 1);
        return 1;
    }
    std::memcpy(buffer, data, kBytesPerSector);
    return 0;
}
}  // namespace

extern const SectorBackend kPosixBackend = {PosixReadSectors, PosixWriteSectors, PosixFlush,
                                            PosixReset, CloseDrive, PosixReadFromMedium,
                                            PosixReadUncached};
