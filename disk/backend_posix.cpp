// POSIX backend: the drive is a path (a floppy device, a USB drive's disk
// device, or a regular file standing in for a drive) reached through one
// file descriptor that stays open across transfers until ResetDrive.
//
// Invariant: g_fd is -1 or an open descriptor of DrivePath(); g_fdWritable
// tells whether it was opened read-write, holding the drive's exclusive
// lock, or read-only, holding a shared lock (disk/drive_lock_posix.h).  A
// read-only descriptor is never used for a write: writing after reading
// closes it and opens the drive afresh, so a lock is never upgraded in
// place and two processes can never wait for each other.

#include "disk/drive_in_use.h"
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
#endif

namespace {
int g_fd = -1;
bool g_fdWritable = false;

// Opens and locks the drive; a drive that another program holds fails with
// EWOULDBLOCK.
int OpenDrive(int accessMode, DriveLockKind lock)
{
    int fd;
    do
        fd = open(DrivePath().c_str(), accessMode | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 && !LockDrive(fd, lock)) {
        close(fd);
        errno = EWOULDBLOCK;
        return -1;
    }
    return fd;
}

void RecordOpenFailure(int error)
{
    if (error == EWOULDBLOCK)
        RecordDiskErrorText(DriveInUseText(DrivePath()));
    else if (error == EROFS)
        RecordDiskErrorText(std::string(std::strerror(error)) + ": the disk is write-protected.");
    else
        RecordDiskErrno(error);
}

void CloseDrive()
{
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

std::string DescribeSector(int cylinder, int sector, int head)
{
    char text[96];
    std::snprintf(text, sizeof text, "sector %d (cylinder %d, head %d, sector %d)",
                  SectorNumber(cylinder, head, sector), cylinder, head, sector);
    return text;
}

// Moves up to 512 bytes at offset with pread or pwrite, going on after
// partial transfers.  Returns the number of bytes really moved; if fewer than
// 512 and errno is 0, the drive ended.
template <typename Transfer>
int TransferSector(Transfer transfer, off_t offset)
{
    int done = 0;
    errno = 0;
    while (done < kBytesPerSector) {
        const ssize_t moved = transfer(done, offset + done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += static_cast<int>(moved);
    }
    return done;
}

void RecordShortTransfer(const char* verb, int done, int cylinder, int sector, int head)
{
    if (errno != 0) {
        RecordDiskErrno(errno);
        return;
    }
    RecordDiskErrorText("Only " + std::to_string(done) + " of 512 bytes of " +
                        DescribeSector(cylinder, sector, head) + " could be " + verb +
                        ": the drive ends there.");
}

int PosixReadSector(std::uint8_t* buffer, int cylinder, int sector, int head)
{
    if (!EnsureOpenForReading())
        return 1;
    std::uint8_t data[kBytesPerSector];
    const int done = TransferSector(
        [&](int from, off_t at) { return pread(g_fd, data + from, kBytesPerSector - from, at); },
        SectorByteOffset(cylinder, head, sector));
    if (done < kBytesPerSector) {
        RecordShortTransfer("read", done, cylinder, sector, head);
        return 1;
    }
    std::memcpy(buffer, data, kBytesPerSector);
    return 0;
}

int PosixWriteSector(const std::uint8_t* buffer, int cylinder, int sector, int head)
{
    if (!EnsureOpenForWriting())
        return 1;
    const int done = TransferSector(
        [&](int from, off_t at) {
            return pwrite(g_fd, buffer + from, kBytesPerSector - from, at);
        },
        SectorByteOffset(cylinder, head, sector));
    if (done < kBytesPerSector) {
        RecordShortTransfer("written", done, cylinder, sector, head);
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
// makes sure a changed disk is never served from that cache.
void DropCachedBlocks(int fd)
{
#if defined(__linux__)
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISBLK(info.st_mode))
        ioctl(fd, FDFLUSH);
#else
    (void)fd;
#endif
}

void PosixReset()
{
    CloseDrive();
    if (EnsureOpenForReading()) {
        DropCachedBlocks(g_fd);
        CloseDrive();
    }
}
}  // namespace

extern const SectorBackend kPosixBackend = {PosixReadSector, PosixWriteSector, PosixFlush,
                                            PosixReset, CloseDrive};
