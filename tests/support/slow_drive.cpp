// A slow drive for tests that need a job to stay busy on its drive: loaded
// with LD_PRELOAD into a program under test, it delays every read and write
// on one file (the regular file standing in for the drive), so that a test
// can start a second program, or send a signal, while the first is still in
// its sector loop.
//
//   MIRVEL_SLOW_DRIVE       the drive file; transfers on any descriptor open
//                           on the same file (same device and inode) wait
//   MIRVEL_SLOW_DRIVE_MS    milliseconds to wait per 512 bytes moved
//                           (decimals allowed; default 2)
//   MIRVEL_SLOW_DRIVE_MARK  optional: a file created at the first delayed
//                           transfer, telling the test the loop has begun
//   MIRVEL_SLOW_DRIVE_HOLD  optional, as "BYTES:FILE": a transfer that reaches
//                           past byte BYTES of the drive waits until FILE
//                           exists, so that a test can work a program held
//                           mid-job (a transfer by read or write counts from
//                           the descriptor's position)
//
// Without MIRVEL_SLOW_DRIVE every call goes straight through.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr double kDefaultMillisecondsPerSector = 2.0;
constexpr double kBytesPerSector = 512.0;

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool IsSlowDrive(int fd)
{
    const char* drive = std::getenv("MIRVEL_SLOW_DRIVE");
    struct stat driveInfo;
    struct stat fdInfo;
    return drive != nullptr && *drive != '\0' && stat(drive, &driveInfo) == 0 &&
           fstat(fd, &fdInfo) == 0 && driveInfo.st_dev == fdInfo.st_dev &&
           driveInfo.st_ino == fdInfo.st_ino;
}

double MillisecondsPerSector()
{
    const char* text = std::getenv("MIRVEL_SLOW_DRIVE_MS");
    if (text == nullptr || *text == '\0')
        return kDefaultMillisecondsPerSector;
    const double value = std::strtod(text, nullptr);
    return value > 0 ? value : 0;
}

void MarkStarted()
{
    static bool marked = false;
    const char* mark = std::getenv("MIRVEL_SLOW_DRIVE_MARK");
    if (marked || mark == nullptr || *mark == '\0')
        return;
    marked = true;
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
}

void Sleep(double seconds)
{
    struct timespec wait;
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// Waits for the hold's file when the transfer of `bytes` at `offset` goes
// past the hold's byte.
void HoldTransfer(off64_t offset, std::size_t bytes)
{
    const char* hold = std::getenv("MIRVEL_SLOW_DRIVE_HOLD");
    if (hold == nullptr || *hold == '\0')
        return;
    char* rest = nullptr;
    const long long limit = std::strtoll(hold, &rest, 10);
    if (rest == nullptr || *rest != ':' || offset + static_cast<off64_t>(bytes) <= limit)
        return;
    const char* go = rest + 1;
    while (access(go, F_OK) != 0)
        Sleep(0.05);
}

constexpr off64_t kAtPosition = -1;  // a read or write, at the descriptor's position

// Waits as long as moving `bytes` at `offset` on the slow drive takes, and
// for the hold; keeps errno.
void DelayTransfer(int fd, std::size_t bytes, off64_t offset)
{
    const int savedErrno = errno;
    if (bytes > 0 && IsSlowDrive(fd)) {
        MarkStarted();
        HoldTransfer(offset == kAtPosition ? lseek64(fd, 0, SEEK_CUR) : offset, bytes);
        const double sectors = std::ceil(static_cast<double>(bytes) / kBytesPerSector);
        Sleep(sectors * MillisecondsPerSector() / 1000.0);
    }
    errno = savedErrno;
}
}  // namespace

extern "C" {
ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    DelayTransfer(fd, count, kAtPosition);
    return next(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    DelayTransfer(fd, count, kAtPosition);
    return next(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    DelayTransfer(fd, count, offset);
    return next(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    DelayTransfer(fd, count, offset);
    return next(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    DelayTransfer(fd, count, offset);
    return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    DelayTransfer(fd, count, offset);
    return next(fd, buffer, count, offset);
}
}
