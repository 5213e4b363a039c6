// A lying drive for tests of verification: loaded with LD_PRELOAD into a
// program under test, it silently drops the write of one sector on one file
// (the regular file standing in for the drive) and reports the whole count
// written, as a drive does that takes a sector and never stores it.
//
//   MIRVEL_LYING_DRIVE         the drive file; writes on any descriptor open
//                              on the same file (same device and inode) lie
//   MIRVEL_LYING_DRIVE_SECTOR  the sector number (0-based, 512-byte sectors)
//                              whose bytes are never stored; may be given as
//                              a comma-separated list
//
// Bytes of a write outside the chosen sectors are stored as usual; reads are
// untouched, so the sector keeps whatever it held before.  Without
// MIRVEL_LYING_DRIVE every call goes straight through.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr off_t kBytesPerSector = 512;

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);

PwriteFunction NextPwrite()
{
    static const auto next = reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite"));
    return next;
}

bool IsLyingDrive(int fd)
{
    const char* drive = std::getenv("MIRVEL_LYING_DRIVE");
    struct stat driveInfo;
    struct stat fdInfo;
    return drive != nullptr && *drive != '\0' && stat(drive, &driveInfo) == 0 &&
           fstat(fd, &fdInfo) == 0 && driveInfo.st_dev == fdInfo.st_dev &&
           driveInfo.st_ino == fdInfo.st_ino;
}

std::vector<off_t> DroppedSectors()
{
    std::vector<off_t> sectors;
    const char* text = std::getenv("MIRVEL_LYING_DRIVE_SECTOR");
    while (text != nullptr && *text != '\0') {
        char* end = nullptr;
        const long long sector = std::strtoll(text, &end, 10);
        if (end == text)
            break;
        sectors.push_back(static_cast<off_t>(sector));
        text = *end == ',' ? end + 1 : end;
    }
    return sectors;
}

// Writes [offset, offset + count) but for the dropped sectors' bytes.
// Returns count when every stored piece was stored whole; -1 with errno on
// a failure of the real call.
ssize_t WriteAround(int fd, const char* data, size_t count, off_t offset)
{
    const off_t end = offset + static_cast<off_t>(count);
    off_t position = offset;
    while (position < end) {
        off_t pieceEnd = end;
        bool dropped = false;
        for (const off_t sector : DroppedSectors()) {
            const off_t first = sector * kBytesPerSector;
            const off_t last = first + kBytesPerSector;
            if (position >= first && position < last) {
                dropped = true;
                pieceEnd = last < end ? last : end;
                break;
            }
            if (first > position && first < pieceEnd)
                pieceEnd = first;
        }
        if (!dropped) {
            const ssize_t stored = NextPwrite()(fd, data + (position - offset),
                                                static_cast<size_t>(pieceEnd - position), position);
            if (stored < 0)
                return -1;
            pieceEnd = position + stored;
        }
        position = pieceEnd;
    }
    return static_cast<ssize_t>(count);
}
}  // namespace

extern "C" {
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (count == 0 || !IsLyingDrive(fd))
        return NextPwrite()(fd, buffer, count, offset);
    return WriteAround(fd, static_cast<const char*>(buffer), count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    return pwrite(fd, buffer, count, static_cast<off_t>(offset));
}
}
