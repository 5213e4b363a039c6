// A damaged drive for rescue tests: loaded with LD_PRELOAD into a program
// under test (mirvel-cli, GNU ddrescue), it fails every read on one file
// (the regular file standing in for the drive) that touches a chosen
// sector, as a worn disk does: some sectors always, some only their first
// few reads.
//
//   MIRVEL_BAD_DRIVE    the drive file; reads on any descriptor open on the
//                       same file (same device and inode) are checked
//   MIRVEL_BAD_SECTORS  sectors (512 bytes each) that never read, as
//                       "100,101,2000"
//   MIRVEL_FLAKY_SECTORS  sectors that fail their first N reads, then read,
//                       as "200:2,300:1"; a read of several sectors counts
//                       for each of them
//   MIRVEL_BAD_DRIVE_TOUCHES  a file to which every read that touches a bad
//                       or flaky sector appends a line with that sector's
//                       number, one line per sector it touches, whether
//                       the read fails or not: how often a program made
//                       the drive go over its damaged sectors
//
// A failing read stops where Linux stops a read through its cache: it
// moves the bytes before the page (of the file, sysconf's page size) that
// holds the first failing sector it touches, and returns -1 with errno EIO
// when that page is the first it touches, so a program that goes on
// reading after a short count meets the error then.  A read that does not
// touch a failing sector reads, as a read past the cache does.  Counts
// live in the process: every program run starts afresh.  Without
// MIRVEL_BAD_DRIVE every call goes straight through.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr long long kSectorBytes = 512;
constexpr int kAlways = -1;

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Sector -> reads still to fail (kAlways: every read).
std::map<long long, int> ParseSectors()
{
    std::map<long long, int> failing;
    auto parse = [&](const char* variable, bool flaky) {
        const char* text = std::getenv(variable);
        if (text == nullptr)
            return;
        std::string list = text;
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string item = list.substr(start, end - start);
            const std::size_t colon = item.find(':');
            if (!item.empty()) {
                const long long sector = std::atoll(item.substr(0, colon).c_str());
                failing[sector] = flaky && colon != std::string::npos
                                      ? std::atoi(item.substr(colon + 1).c_str())
                                      : kAlways;
            }
            start = end + 1;
        }
    };
    parse("MIRVEL_BAD_SECTORS", false);
    parse("MIRVEL_FLAKY_SECTORS", true);
    return failing;
}

std::mutex g_mutex;

std::map<long long, int>& FailingSectors()
{
    static std::map<long long, int> failing = ParseSectors();
    return failing;
}

// Appends "SECTOR\n" to the touch log, when there is one.  The log is
// opened for each line, so that it holds every line of a program that
// ends abruptly, and of every process that shares it.
void LogTouch(long long sector)
{
    const char* log = std::getenv("MIRVEL_BAD_DRIVE_TOUCHES");
    if (log == nullptr || *log == '\0')
        return;
    const int savedErrno = errno;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();  // a count that silently misses reads would pass any test
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\n", sector);
    if (write(fd, line, static_cast<std::size_t>(length)) != length)
        std::abort();
    close(fd);
    errno = savedErrno;
}

bool IsBadDrive(int fd)
{
    const char* drive = std::getenv("MIRVEL_BAD_DRIVE");
    struct stat driveInfo;
    struct stat fdInfo;
    return drive != nullptr && *drive != '\0' && stat(drive, &driveInfo) == 0 &&
           fstat(fd, &fdInfo) == 0 && driveInfo.st_dev == fdInfo.st_dev &&
           driveInfo.st_ino == fdInfo.st_ino;
}

constexpr long long kReads = -1;

// How many bytes of the read of `count` bytes at offset may move: kReads
// when it does not fail, else the bytes before the page of its first
// failing sector.  Counts the read against every flaky sector it touches.
long long BytesBeforeFailure(int fd, std::size_t count, long long offset)
{
    if (count == 0 || offset < 0 || !IsBadDrive(fd))
        return kReads;
    std::lock_guard<std::mutex> lock(g_mutex);
    const long long first = offset / kSectorBytes;
    const long long last = (offset + static_cast<long long>(count) - 1) / kSectorBytes;
    long long firstFailing = -1;
    auto& failing = FailingSectors();
    for (auto it = failing.lower_bound(first); it != failing.end() && it->first <= last; ++it) {
        LogTouch(it->first);
        if (it->second == 0)
            continue;
        if (it->second > 0)
            --it->second;
        if (firstFailing < 0)
            firstFailing = it->first;
    }
    if (firstFailing < 0)
        return kReads;
    const long long page = sysconf(_SC_PAGESIZE);
    const long long pageStart = firstFailing * kSectorBytes / page * page;
    return pageStart > offset ? pageStart - offset : 0;
}

// Moves what may move of a read: all of it, the bytes before the failure,
// or nothing with EIO.
template <typename Read>
ssize_t ReadUpToFailure(int fd, std::size_t count, long long offset, Read read)
{
    const long long allowed = BytesBeforeFailure(fd, count, offset);
    if (allowed == kReads)
        return read(count);
    if (allowed == 0) {
        errno = EIO;
        return -1;
    }
    return read(static_cast<std::size_t>(allowed));
}
}  // namespace

extern "C" {
ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    const int savedErrno = errno;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    errno = savedErrno;
    if (position < 0)
        return next(fd, buffer, count);
    return ReadUpToFailure(fd, count, position,
                           [&](std::size_t bytes) { return next(fd, buffer, bytes); });
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return ReadUpToFailure(fd, count, offset,
                           [&](std::size_t bytes) { return next(fd, buffer, bytes, offset); });
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return ReadUpToFailure(fd, count, offset,
                           [&](std::size_t bytes) { return next(fd, buffer, bytes, offset); });
}
}
