// POSIX backend: the drive is a path (a floppy device, a USB drive's disk
// device, or a regular file standing in for a drive) reached through one
// file descriptor that stays open across transfers until Reset or Release
// (every job releases its drive when it ends).  Sectors are addressed by
// number: a sector's byte offset is its number times the sector size.
//
// Invariant: m_fd is -1 or an open descriptor of m_path; m_fdWritable
// tells whether it was opened read-write, holding the drive's exclusive
// lock, or read-only, holding a shared lock (disk/drive_lock_posix.h).  A
// read-only descriptor is never used for a write: writing after reading
// closes it and opens the drive afresh, so a lock is never upgraded in
// place and two processes can never wait for each other.  m_directFd is -1
// or a second descriptor of the same block device opened with O_DIRECT
// (ReadUncached), which reads use while it is open; it closes with m_fd.
// Every descriptor comes from m_opener (disk/drive_opener_posix.h), which
// turns to udisks2 where the system refuses the rights to the device.
// m_lastError is the text of the last failure, kept apart from errno so
// that a later, unrelated system call cannot change what a job reports.

#include "disk/boot_sector.h"
#include "disk/disk_format.h"
#include "disk/drive_in_use.h"
#include "disk/drive_opener_posix.h"
#include "disk/drive_lock_posix.h"
#include "disk/drive_permission.h"
#include "disk/platform_backends.h"
#include "disk/sector_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fd.h>
#include <linux/fs.h>
#endif

namespace {
constexpr int kBytesPerSector = DiskGeometry::kBytesPerSector;

off_t ByteOffset(int n)
{
    return off_t{n} * kBytesPerSector;
}

class PosixBackend : public SectorBackend {
public:
    explicit PosixBackend(std::string path) : m_path(path), m_opener(std::move(path)) {}
    ~PosixBackend() override { CloseDrive(); }
    PosixBackend(const PosixBackend&) = delete;
    PosixBackend& operator=(const PosixBackend&) = delete;

    int ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall) override;
    int WriteSectors(const std::uint8_t* buffer, int first, int count) override;
    int Flush() override;
    void Reset() override;
    void Release() override { CloseDrive(); }
    int ReadFromMedium(std::uint8_t* buffer, int n) override;
    int ReadUncached() override;
    int Measure(DiskGeometry& geometry, std::string& refusal) override;
    std::string LastErrorText() const override { return m_lastError; }

private:
    void RecordErrno(int errnoValue) { m_lastError = std::strerror(errnoValue); }
    void RecordErrorText(std::string text) { m_lastError = std::move(text); }
    int OpenOnce(DrivePurpose purpose);
    int OpenDrive(DrivePurpose purpose, DriveLockKind lock);
    void RecordOpenFailure(int error);
    void CloseDrive();
    bool EnsureOpenForReading();
    bool EnsureOpenForWriting();
    std::string DescribeSectors(int first, int count) const;
    int WriteBytes(const std::uint8_t* data, off_t offset, int length);
    void RecordShortTransfer(const char* verb, int done, int first, int count);
    int OpenPastTheCache();
    int ReadPastTheCache(std::uint8_t* data, off_t offset);
    void DropCachedBlocks();
#if defined(__linux__)
    bool SetFloppyParameters(const floppy_struct& parameters);
    bool SectorReadable(off_t offset);
    bool ReadAfresh(off_t offset, std::uint8_t fill, std::uint8_t* sector);
    bool SectorOfItsOwn(off_t offset, off_t before, off_t instead);
    bool SwitchFormat(const floppy_struct& previous, const floppy_struct& wanted,
                      const std::function<bool()>& evidence);
    bool TryBootSectorFormat(const floppy_struct& detected, const DiskGeometry& claimed);
    int DriveMaxDataRate();
    floppy_struct FormatOnTheDisk(const floppy_struct& detected);
    std::optional<DiskGeometry> BootSectorOfOpenDrive();
    int FloppyGeometry(const floppy_struct& detected, DiskGeometry& geometry);
#endif

    const std::string m_path;
    DriveOpener m_opener;
    int m_fd = -1;
    bool m_fdWritable = false;
    int m_directFd = -1;
    std::string m_lastError;
};

int PosixBackend::OpenOnce(DrivePurpose purpose)
{
    return m_opener.Open(purpose, Permission());
}

// Opens and locks the drive; a drive that another program holds fails with
// EWOULDBLOCK.  Linux's floppy driver refuses the first open after a disk
// change with ENXIO, as if the drive were empty, while it takes note of the
// change; the next open finds the new disk.  An empty drive refuses both.
int PosixBackend::OpenDrive(DrivePurpose purpose, DriveLockKind lock)
{
    int fd = OpenOnce(purpose);
    if (fd < 0 && errno == ENXIO)
        fd = OpenOnce(purpose);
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

void PosixBackend::RecordOpenFailure(int error)
{
    if (!m_opener.Refusal().empty())
        RecordErrorText(m_opener.Refusal());
    else if (error == EWOULDBLOCK)
        RecordErrorText(DriveInUseText(m_path));
    else if (error == EACCES || error == EPERM)
        RecordErrorText(DrivePermissionText(m_path, std::strerror(error)));
    else if (error == EROFS)
        RecordErrorText(std::string(std::strerror(error)) + ": the disk is write-protected.");
    else if (MeansNoDisk(error))
        RecordErrorText("There is no disk in the drive " + m_path +
                            ". Insert a disk and try again.");
    else
        RecordErrno(error);
}

void PosixBackend::CloseDrive()
{
    if (m_directFd >= 0)
        close(m_directFd);
    m_directFd = -1;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_fdWritable = false;
    m_opener.CloseKept();
}

// Reading needs only a read-only descriptor, which a write-protected disk
// also gives, and shares the drive with other readers.
bool PosixBackend::EnsureOpenForReading()
{
    if (m_fd >= 0)
        return true;
    m_fd = OpenDrive(DrivePurpose::Read, DriveLockKind::Shared);
    m_fdWritable = false;
    if (m_fd < 0) {
        RecordOpenFailure(errno);
        return false;
    }
    return true;
}

bool PosixBackend::EnsureOpenForWriting()
{
    if (m_fd >= 0 && m_fdWritable)
        return true;
    CloseDrive();
    m_fd = OpenDrive(DrivePurpose::Write, DriveLockKind::Exclusive);
    if (m_fd < 0) {
        RecordOpenFailure(errno);
        return false;
    }
    m_fdWritable = true;
    return true;
}

std::string PosixBackend::DescribeSectors(int first, int count) const
{
    char text[128];
    const CHSAddress a = Geometry().ToCHS(first);
    if (count == 1)
        std::snprintf(text, sizeof text, "sector %d (cylinder %d, head %d, sector %d)", first,
                      a.cylinder, a.head, a.sector);
    else
        std::snprintf(text, sizeof text, "sectors %d to %d (cylinder %d, head %d, sectors %d to %d)",
                      first, first + count - 1, a.cylinder, a.head, a.sector, a.sector + count - 1);
    return text;
}

// Writes up to `length` bytes at offset, going on after partial transfers.
// Returns the number of bytes really written; if fewer than asked and errno
// is 0, the drive ended.
int PosixBackend::WriteBytes(const std::uint8_t* data, off_t offset, int length)
{
    int done = 0;
    errno = 0;
    while (done < length) {
        const ssize_t moved =
            pwrite(m_fd, data + done, static_cast<std::size_t>(length - done), offset + done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += static_cast<int>(moved);
    }
    return done;
}

void PosixBackend::RecordShortTransfer(const char* verb, int done, int first, int count)
{
    if (errno != 0) {
        RecordErrno(errno);
        return;
    }
    RecordErrorText("Only " + std::to_string(done) + " of " +
                        std::to_string(count * kBytesPerSector) + " bytes of " +
                        DescribeSectors(first, count) + " could be " + verb +
                        ": the drive ends there.");
}

bool IsBlockDevice(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
}

// True when the drive behind fd ends at or before `position`.  Moving the
// file offset is harmless: every transfer gives its own.
bool DriveEndsAt(int fd, off_t position)
{
    const off_t end = lseek(fd, 0, SEEK_END);
    return end >= 0 && position >= end;
}

// Reads up to `length` bytes at offset with one request.  The system stops
// a read at a failure and moves the bytes before it, and it answers the
// next request for the failing place with the error; asking it would go
// over the failing place of the disk once more only to learn the error
// code, so a short count inside the drive is taken for that failure, EIO.
// Returns the number of bytes really read; if fewer than asked and errno is
// 0, the drive ended.
int ReadOnce(int fd, std::uint8_t* data, off_t offset, int length)
{
    ssize_t moved;
    do
        moved = pread(fd, data, static_cast<std::size_t>(length), offset);
    while (moved < 0 && errno == EINTR);
    if (moved < 0)
        return 0;
    if (moved < length)
        errno = DriveEndsAt(fd, offset + moved) ? 0 : EIO;
    return static_cast<int>(moved);
}

// Opens the drive a second time, past the system's cache.  After a dropped
// floppy cache the driver refuses the first open as after a disk change
// (see OpenDrive).
int PosixBackend::OpenPastTheCache()
{
    int fd = OpenOnce(DrivePurpose::ReadPastCaches);
    if (fd < 0 && errno == ENXIO)
        fd = OpenOnce(DrivePurpose::ReadPastCaches);
    return fd;
}

// The kernel reads a block device through its cache a page (eight sectors)
// at a time, and fails every sector of a page that holds one bad sector,
// after going over the bad one.  Read past the cache (O_DIRECT), the sector
// answers for itself, and only it is read.  Returns the number of bytes
// read as ReadOnce does.
int PosixBackend::ReadPastTheCache(std::uint8_t* data, off_t offset)
{
    const int fd = OpenPastTheCache();
    if (fd < 0)
        return 0;
    alignas(4096) std::uint8_t aligned[kBytesPerSector];
    const int done = ReadOnce(fd, aligned, offset, kBytesPerSector);
    const int error = errno;
    close(fd);
    errno = error;
    std::memcpy(data, aligned, static_cast<std::size_t>(done));
    return done;
}

// Where a failed read of `length` bytes at `offset` that moved `done` of
// them failed.  A single sector that fails is the failure.  The kernel
// reads a block device, and a file, through its cache a page at a time and
// fails a whole page that holds one bad sector, so a read that meets a bad
// sector ends with the bytes before that page: the failure lies in the
// page that follows them.  A read past the cache fails as a whole, and one
// that met the end of the drive (errno 0) met no bad sector at all: neither
// tells where.
ReadShortfall ShortfallOfRead(off_t offset, int length, int done, bool pastTheCache)
{
    const int arrived = done / kBytesPerSector;
    if (errno != 0 && length == kBytesPerSector)
        return ReadShortfall{0, 1};
    if (errno == 0 || pastTheCache)
        return ReadShortfall{arrived, 0};
    const long page = sysconf(_SC_PAGESIZE);
    const off_t failedAt = offset + off_t{arrived} * kBytesPerSector;
    const off_t pageEnd = (failedAt / page + 1) * page;
    const int inPage = static_cast<int>((pageEnd - failedAt) / kBytesPerSector);
    const int rest = length / kBytesPerSector - arrived;
    return ReadShortfall{arrived, inPage < rest ? inPage : rest};
}

// A run of sectors is read with one request.  A single sector of a block
// device is read past the cache, where no other sector of its page is
// asked, and after ReadFromMedium every read goes past the cache.  A whole
// track that fails is read again sector by sector by the layer above.  On
// failure the sectors that did arrive are in the buffer.
int PosixBackend::ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall)
{
    if (!EnsureOpenForReading())
        return 1;
    // O_DIRECT transfers need memory aligned to the device's block size.
    alignas(4096) std::uint8_t data[kMostSectorsPerTrack * kBytesPerSector];
    if (count > kMostSectorsPerTrack)
        count = kMostSectorsPerTrack;
    const int length = count * kBytesPerSector;
    const off_t offset = ByteOffset(first);
    const bool singleFromDevice = count == 1 && m_directFd < 0 && IsBlockDevice(m_fd);
    const int done = singleFromDevice ? ReadPastTheCache(data, offset)
                                      : ReadOnce(m_directFd >= 0 ? m_directFd : m_fd, data,
                                                 offset, length);
    if (done < length) {
        const int error = errno;
        const ReadShortfall got =
            ShortfallOfRead(offset, length, done, m_directFd >= 0 || singleFromDevice);
        std::memcpy(buffer, data, static_cast<std::size_t>(got.arrived) * kBytesPerSector);
        TellShortfall(shortfall, got.arrived, got.failing);
        errno = error;
        RecordShortTransfer("read", done, first, count);
        return 1;
    }
    std::memcpy(buffer, data, length);
    return 0;
}

int PosixBackend::WriteSectors(const std::uint8_t* buffer, int first, int count)
{
    if (!EnsureOpenForWriting())
        return 1;
    const int length = count * kBytesPerSector;
    const int done = WriteBytes(buffer, ByteOffset(first), length);
    if (done < length) {
        RecordShortTransfer("written", done, first, count);
        return 1;
    }
    return 0;
}

int PosixBackend::Flush()
{
    if (m_fd < 0)
        return 0;
    if (fsync(m_fd) != 0) {
        RecordErrno(errno);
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
void PosixBackend::DropCachedBlocks()
{
#if defined(__linux__)
    if (!IsBlockDevice(m_fd))
        return;
    const int fd = OpenOnce(DrivePurpose::DropCaches);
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
int PosixBackend::ReadUncached()
{
    if (!EnsureOpenForReading())
        return 1;
    if (!IsBlockDevice(m_fd) || m_directFd >= 0)
        return 0;
    DropCachedBlocks();
#if defined(__linux__)
    ioctl(m_fd, BLKFLSBUF, 0);
#endif
    m_directFd = OpenPastTheCache();
    if (m_directFd < 0) {
        RecordErrno(errno);
        return 1;
    }
    return 0;
}

// The drive's answer when it holds a disk of a size that no known format
// has.
std::string NoFormatOfSize(const std::string& what, long long bytes)
{
    return what + " holds " + ByteCountText(bytes) +
           ", which is the size of none of the formats Mirvel reads and writes (" +
           KnownFormatNames() + ").";
}

int GeometryOfSize(long long bytes, const std::string& what, DiskGeometry& geometry,
                   std::string& refusal)
{
    const DiskFormat* format = FormatOfSize(bytes);
    if (format == nullptr) {
        refusal = NoFormatOfSize(what, bytes);
        return 1;
    }
    geometry = format->geometry;
    return 0;
}

#if defined(__linux__)
// The controller settings of the two formats Linux's floppy driver does not
// find by itself, as its own table of formats gives them.  The driver takes
// both for 1.44 MB, the first format it tries whose sector 1 reads: DMF
// reads like 1.44 MB in its first 18 sectors a track, and a 2.88 MB disk
// in a 2.88 MB drive is first tried as 1.44 MB.  gap, rate (bit 6:
// perpendicular recording), spec1 (step rate and head unload time), format
// gap.
struct ControllerSettings {
    int sectorsPerTrack;
    unsigned char gap, rate, spec1, formatGap;
};
constexpr int kTakenForSectorsPerTrack = 18;  // 1.44 MB
constexpr ControllerSettings kUndetectedFormats[] = {
    {21, 0x1C, 0x00, 0xCF, 0x0C},  // DMF 1.68 MB
    {36, 0x1B, 0x43, 0xAF, 0x54},  // 2.88 MB
};

const ControllerSettings* SettingsFor(const DiskGeometry& geometry)
{
    for (const ControllerSettings& settings : kUndetectedFormats)
        if (settings.sectorsPerTrack == geometry.SectorsPerTrack())
            return &settings;
    return nullptr;
}

DiskGeometry GeometryOf(const floppy_struct& parameters)
{
    return DiskGeometry(static_cast<int>(parameters.track), static_cast<int>(parameters.head),
                        static_cast<int>(parameters.sect));
}

// `from` with the sectors a track and the controller settings of another
// format of the same cylinders and heads.
floppy_struct WithSettings(const floppy_struct& from, const ControllerSettings& settings)
{
    floppy_struct wanted = from;
    wanted.sect = static_cast<unsigned>(settings.sectorsPerTrack);
    wanted.size = wanted.sect * wanted.head * wanted.track;
    wanted.gap = settings.gap;
    wanted.rate = settings.rate;
    wanted.spec1 = settings.spec1;
    wanted.fmt_gap = settings.formatGap;
    return wanted;
}

// Setting a geometry takes a descriptor opened for writing or for ioctls
// alone (O_ACCMODE); the driver keeps it for the disk until it is changed.
// FDFLUSH after it makes the kernel take up the disk's new size.
bool PosixBackend::SetFloppyParameters(const floppy_struct& parameters)
{
    const int fd = OpenOnce(DrivePurpose::ChangeFormat);
    if (fd < 0)
        return false;
    const bool set = ioctl(fd, FDSETPRM, &parameters) == 0;
    if (set)
        ioctl(fd, FDFLUSH);
    close(fd);
    return set;
}

bool PosixBackend::SectorReadable(off_t offset)
{
    std::uint8_t sector[kBytesPerSector];
    return ReadOnce(m_fd, sector, offset, kBytesPerSector) == kBytesPerSector;
}

// Reads the sector at `offset` afresh into `sector`: the driver's track
// buffer dropped, past the cache, into memory that held `fill` before.
bool PosixBackend::ReadAfresh(off_t offset, std::uint8_t fill, std::uint8_t* sector)
{
    DropCachedBlocks();
    const int fd = OpenPastTheCache();
    if (fd < 0)
        return false;
    alignas(4096) std::uint8_t aligned[kBytesPerSector];
    std::memset(aligned, fill, sizeof aligned);
    const bool read = ReadOnce(fd, aligned, offset, kBytesPerSector) == kBytesPerSector;
    close(fd);
    std::memcpy(sector, aligned, kBytesPerSector);
    return read;
}

// Whether the disk has a sector of its own at `offset`.  A disk whose
// tracks end before it refuses the read.  Not every controller does: one
// that is asked for a sector past the end of a track may end the command
// as if the track had ended there, moving nothing (QEMU's does), and the
// driver then hands over what its track buffer held from the read before,
// or what the memory held.  So the sector is read twice, each time after
// a read of another sector of the track (`before`, then `instead`) and
// into other memory: a sector of its own reads the same both times.
bool PosixBackend::SectorOfItsOwn(off_t offset, off_t before, off_t instead)
{
    std::uint8_t other[kBytesPerSector];
    std::uint8_t first[kBytesPerSector];
    std::uint8_t second[kBytesPerSector];
    return ReadAfresh(before, 0x00, other) && ReadAfresh(offset, 0x55, first) &&
           ReadAfresh(instead, 0x00, other) && ReadAfresh(offset, 0xAA, second) &&
           std::memcmp(first, second, kBytesPerSector) == 0;
}

off_t LastSectorOffset(const floppy_struct& parameters)
{
    return static_cast<off_t>(GeometryOf(parameters).TotalBytes() - kBytesPerSector);
}

// Sets `wanted` on the drive and keeps it when `evidence` holds with it set;
// otherwise puts `previous` back.  The drive is opened afresh around each
// change, so that reads see the new size.  Returns whether `wanted` is kept.
bool PosixBackend::SwitchFormat(const floppy_struct& previous, const floppy_struct& wanted,
                  const std::function<bool()>& evidence)
{
    CloseDrive();
    const bool set = SetFloppyParameters(wanted);
    if (!EnsureOpenForReading())
        return false;
    if (set && evidence())
        return true;
    if (set) {
        CloseDrive();
        SetFloppyParameters(previous);
        EnsureOpenForReading();
    }
    return false;
}

// The boot sector names a format with more sectors a track than the driver
// detected, one the driver does not try by itself: set it as mtools does,
// and keep it when the disk's last sector can be read that way.
bool PosixBackend::TryBootSectorFormat(const floppy_struct& detected, const DiskGeometry& claimed)
{
    const ControllerSettings* settings = SettingsFor(claimed);
    if (settings == nullptr || claimed.Cylinders() != static_cast<int>(detected.track) ||
        claimed.Heads() != static_cast<int>(detected.head) ||
        claimed.SectorsPerTrack() <= static_cast<int>(detected.sect))
        return false;
    const floppy_struct wanted = WithSettings(detected, *settings);
    return SwitchFormat(detected, wanted, [&] { return SectorReadable(LastSectorOffset(wanted)); });
}

// The fastest data rate the drive moves, in kbit/s (500 for a 1.44 MB
// drive, 1000 for a 2.88 MB one); 0 where the driver does not say.
int PosixBackend::DriveMaxDataRate()
{
    floppy_drive_params drive{};
    if (ioctl(m_fd, FDGETDRVPRM, &drive) != 0)
        return 0;
    return static_cast<int>(drive.max_dtr);
}

// Whether the drive moves the data rate of `from` with `settings` on.
bool DriveMoves(const floppy_struct& from, const ControllerSettings& settings, int maxDataRate)
{
    const DiskFormat* format = FormatOfGeometry(GeometryOf(WithSettings(from, settings)));
    return format != nullptr &&
           (maxDataRate == 0 || format->timing.dataRateKbitPerSecond <= maxDataRate);
}

// Where the boot sector does not vouch for the format the driver found,
// only the disk can tell whether it holds more than that.  Under each
// larger format the drive can read, smallest first, the sector after the
// last one of the first track of the format found so far is asked for:
// where the disk has it, the disk has that format's longer tracks and the
// search goes on from there; where it does not, the format found so far
// stays.  Returns the format kept on the drive.
floppy_struct PosixBackend::FormatOnTheDisk(const floppy_struct& detected)
{
    if (static_cast<int>(detected.sect) != kTakenForSectorsPerTrack)
        return detected;
    const int maxDataRate = DriveMaxDataRate();
    floppy_struct found = detected;
    for (const ControllerSettings& settings : kUndetectedFormats) {
        if (settings.sectorsPerTrack <= static_cast<int>(found.sect) ||
            !DriveMoves(found, settings, maxDataRate))
            continue;
        const floppy_struct wanted = WithSettings(found, settings);
        const off_t lastOfTheTrack = off_t{found.sect - 1} * kBytesPerSector;
        if (!SwitchFormat(found, wanted, [&] {
                return SectorOfItsOwn(lastOfTheTrack + kBytesPerSector, 0, lastOfTheTrack);
            }))
            break;
        found = wanted;
    }
    return found;
}

std::optional<DiskGeometry> PosixBackend::BootSectorOfOpenDrive()
{
    std::uint8_t sector[kBytesPerSector];
    if (ReadOnce(m_fd, sector, 0, kBytesPerSector) != kBytesPerSector)
        return std::nullopt;
    return GeometryInBootSector(sector);
}

// A floppy drive: the format the driver detected when the drive was opened,
// or the one the boot sector names where the driver does not try it by
// itself; where the boot sector vouches for neither, the disk is asked.
int PosixBackend::FloppyGeometry(const floppy_struct& detected, DiskGeometry& geometry)
{
    geometry = GeometryOf(detected);
    const std::optional<DiskGeometry> claimed = BootSectorOfOpenDrive();
    if (claimed && *claimed == geometry)
        return 0;
    if (claimed && TryBootSectorFormat(detected, *claimed))
        geometry = *claimed;
    else
        geometry = GeometryOf(FormatOnTheDisk(detected));
    return m_fd >= 0 ? 0 : 1;
}
#endif

// A regular file stands in for a drive by its size; a floppy drive says
// what its driver detected; another block device (a USB floppy drive, a
// SCSI disk to the kernel) by its capacity.
int PosixBackend::Measure(DiskGeometry& geometry, std::string& refusal)
{
    if (!EnsureOpenForReading())
        return 1;
    struct stat info;
    if (fstat(m_fd, &info) != 0) {
        RecordErrno(errno);
        return 1;
    }
    if (S_ISREG(info.st_mode))
        return GeometryOfSize(info.st_size, "The file " + m_path + ", standing in for a drive,",
                              geometry, refusal);
#if defined(__linux__)
    if (S_ISBLK(info.st_mode)) {
        floppy_struct detected{};
        if (ioctl(m_fd, FDGETPRM, &detected) == 0)
            return FloppyGeometry(detected, geometry);
        if (errno == ENODEV) {
            refusal = "The floppy driver could not tell the format of the disk in " + m_path +
                      ": it may be unformatted, or of a format Mirvel does not know (it knows " +
                      KnownFormatNames() + ").";
            return 1;
        }
        std::uint64_t bytes = 0;
        if (ioctl(m_fd, BLKGETSIZE64, &bytes) == 0)
            return GeometryOfSize(static_cast<long long>(bytes), "The drive " + m_path,
                                  geometry, refusal);
    }
#endif
    refusal = "Mirvel cannot tell the size of the disk in " + m_path +
              ": it is neither a drive nor a file standing in for one.";
    return 1;
}

// Closes the drive and probes it: opened again, with its lock held so that
// no other program's work on it is disturbed, it drops its cached blocks
// and is closed.
void PosixBackend::Reset()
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
int PosixBackend::ReadFromMedium(std::uint8_t* buffer, int n)
{
    if (!EnsureOpenForReading())
        return 1;
    if (!IsBlockDevice(m_fd))
        return ReadSectors(buffer, n, 1, nullptr);
    DropCachedBlocks();
    std::uint8_t data[kBytesPerSector];
    const int done = ReadPastTheCache(data, ByteOffset(n));
    if (done < kBytesPerSector) {
        RecordShortTransfer("read", done, n, 1);
        return 1;
    }
    std::memcpy(buffer, data, kBytesPerSector);
    return 0;
}
}  // namespace

std::unique_ptr<SectorBackend> OpenPosixBackend(const std::string& path)
{
    return std::make_unique<PosixBackend>(path);
}
