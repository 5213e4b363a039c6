// NT backend: the raw volume \\.\A: (or another path naming a volume or a
// file standing in for one), read and written at byte offsets through one
// handle that stays open across transfers until Reset or Release.  Sectors
// are addressed by number: a sector's byte offset is its number times the
// sector size.
//
// Invariant: m_drive is INVALID_HANDLE_VALUE or an open handle of the
// drive; m_writable tells whether it was opened read-write, m_uncached
// whether without the system's buffering (from ReadUncached until the
// drive is released).  A read-only handle is never used for a write:
// writing after reading closes it and opens the volume afresh for writing.
// m_lastError is the last-error code of the last failure, taken when it
// happened.

#include "disk/boot_sector.h"
#include "disk/disk_format.h"
#include "disk/last_error_win32.h"
#include "disk/platform_backends.h"
#include "disk/sector_backend.h"

#include <cstring>
#include <optional>
#include <windows.h>
#include <winioctl.h>

namespace {
constexpr DWORD kBytesPerSector = DiskGeometry::kBytesPerSector;

// Writing is refused to a user without write rights on the volume and on a
// write-protected disk; reading may still be allowed.
bool IsRefusedForWriting(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

DWORD SectorOffset(int n)
{
    return static_cast<DWORD>(n) * kBytesPerSector;
}

// A transfer that moves fewer bytes than asked (past the end of a volume or
// of a file standing in for one) is a failure, never sectors of stale bytes.
int ResultOfTransfer(BOOL succeeded, DWORD moved, DWORD asked)
{
    if (!succeeded)
        return 1;
    if (moved != asked) {
        SetLastError(ERROR_HANDLE_EOF);
        return 1;
    }
    return 0;
}

// Transfers on a handle without buffering need memory aligned to the
// sector size; every transfer goes through this page-aligned track.
struct AlignedTrack {
    alignas(4096) std::uint8_t bytes[kMostSectorsPerTrack * kBytesPerSector];
};

class NtBackend : public SectorBackend {
public:
    explicit NtBackend(std::string path)
        : m_path(std::move(path)), m_track(std::make_unique<AlignedTrack>())
    {
    }
    ~NtBackend() override { Release(); }
    NtBackend(const NtBackend&) = delete;
    NtBackend& operator=(const NtBackend&) = delete;

    int ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall) override;
    int WriteSectors(const std::uint8_t* buffer, int first, int count) override;
    int Flush() override;
    void Reset() override;
    void Release() override;
    int ReadUncached() override;
    int Measure(DiskGeometry& geometry, std::string& refusal) override;
    std::string LastErrorText() const override { return DriveErrorText(m_lastError, m_path); }

private:
    // Takes the calling thread's last-error code as this drive's; returns 1.
    int Failed()
    {
        m_lastError = GetLastError();
        return 1;
    }
    bool HasHandle() const { return m_drive != INVALID_HANDLE_VALUE && m_drive != nullptr; }
    HANDLE OpenVolume(DWORD access) const;
    bool EnsureVolumeOpenForReading();
    bool EnsureVolumeOpenForWriting();
    int ReadVolumeAt(std::uint8_t* buffer, DWORD offset, DWORD asked, ReadShortfall* shortfall);
    std::string NoFormatOfSize(long long bytes) const;
    std::optional<DiskGeometry> BootSectorOfVolume();
    int GeometryOfDriveReport(const DISK_GEOMETRY& reported, DiskGeometry& geometry);

    const std::string m_path;
    HANDLE m_drive = INVALID_HANDLE_VALUE;
    bool m_writable = false;
    bool m_uncached = false;
    DWORD m_lastError = 0;
    std::unique_ptr<AlignedTrack> m_track;
};

HANDLE NtBackend::OpenVolume(DWORD access) const
{
    const DWORD flags = m_uncached ? FILE_FLAG_NO_BUFFERING : FILE_ATTRIBUTE_NORMAL;
    return CreateFileA(m_path.c_str(), access, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

// Opens the volume read-write, or read-only when writing is refused, so that
// a write-protected disk or a user without write rights can still read.  On
// failure the error is that of the read-write open.
bool NtBackend::EnsureVolumeOpenForReading()
{
    if (HasHandle())
        return true;
    m_drive = OpenVolume(GENERIC_READ | GENERIC_WRITE);
    m_writable = HasHandle();
    if (!HasHandle() && IsRefusedForWriting(GetLastError())) {
        const DWORD refusal = GetLastError();
        m_drive = OpenVolume(GENERIC_READ);
        if (!HasHandle())
            SetLastError(refusal);
    }
    if (!HasHandle()) {
        m_drive = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

bool NtBackend::EnsureVolumeOpenForWriting()
{
    if (HasHandle() && m_writable)
        return true;
    if (HasHandle())
        CloseHandle(m_drive);
    m_drive = OpenVolume(GENERIC_READ | GENERIC_WRITE);
    m_writable = HasHandle();
    if (!HasHandle()) {
        m_drive = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

// Consecutive sectors of one track are one ReadFile or WriteFile at the
// first one's offset: 9,216 bytes for a whole track of a 1.44 MB disk.  A
// read that fails keeps the whole sectors the system says it moved; the
// system does not say where the failure lies (a failed ReadFile of a
// volume usually reports nothing moved at all).
int NtBackend::ReadVolumeAt(std::uint8_t* buffer, DWORD offset, DWORD asked,
                            ReadShortfall* shortfall)
{
    if (!EnsureVolumeOpenForReading())
        return Failed();
    SetFilePointer(m_drive, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
    DWORD moved = 0;
    const BOOL ok = ReadFile(m_drive, m_track->bytes, asked, &moved, nullptr);
    if (ResultOfTransfer(ok, moved, asked) == 0) {
        std::memcpy(buffer, m_track->bytes, asked);
        return 0;
    }
    Failed();
    const DWORD arrived = (moved < asked ? moved : 0) / kBytesPerSector;
    std::memcpy(buffer, m_track->bytes, arrived * kBytesPerSector);
    TellShortfall(shortfall, static_cast<int>(arrived), 0);
    return 1;
}

int NtBackend::ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall)
{
    return ReadVolumeAt(buffer, SectorOffset(first), static_cast<DWORD>(count) * kBytesPerSector,
                        shortfall);
}

int NtBackend::WriteSectors(const std::uint8_t* buffer, int first, int count)
{
    if (!EnsureVolumeOpenForWriting())
        return Failed();
    SetFilePointer(m_drive, static_cast<LONG>(SectorOffset(first)), nullptr, FILE_BEGIN);
    const DWORD asked = static_cast<DWORD>(count) * kBytesPerSector;
    DWORD moved = 0;
    std::memcpy(m_track->bytes, buffer, asked);
    const BOOL ok = WriteFile(m_drive, m_track->bytes, asked, &moved, nullptr);
    return ResultOfTransfer(ok, moved, asked) == 0 ? 0 : Failed();
}

int NtBackend::Flush()
{
    if (!HasHandle())
        return 0;
    return FlushFileBuffers(m_drive) ? 0 : Failed();
}

void NtBackend::Release()
{
    if (HasHandle())
        CloseHandle(m_drive);
    m_drive = INVALID_HANDLE_VALUE;
    m_writable = false;
    m_uncached = false;
}

// The volume is opened afresh without the system's buffering, read-write
// as before so that no other program gets at it in between.
int NtBackend::ReadUncached()
{
    Release();
    m_uncached = true;
    return EnsureVolumeOpenForReading() ? 0 : Failed();
}

std::string NtBackend::NoFormatOfSize(long long bytes) const
{
    return "The drive " + m_path + " holds " + ByteCountText(bytes) +
           ", which is the size of none of the formats Mirvel reads and writes (" +
           KnownFormatNames() + ").";
}

std::optional<DiskGeometry> NtBackend::BootSectorOfVolume()
{
    std::uint8_t sector[kBytesPerSector];
    if (ReadVolumeAt(sector, 0, kBytesPerSector, nullptr) != 0)
        return std::nullopt;
    return GeometryInBootSector(sector);
}

// The system's geometry of the medium.  Its media type names a family (a
// 3.5-inch 1.44 MB disk, a 5.25-inch 1.2 MB one ...); the cylinders, heads
// and sectors a track it gives are the disk's own, except that a DMF disk
// is reported by some drivers as 1.44 MB: there the boot sector settles it,
// provided the volume really ends where the boot sector says.
int NtBackend::GeometryOfDriveReport(const DISK_GEOMETRY& reported, DiskGeometry& geometry)
{
    geometry = DiskGeometry(static_cast<int>(reported.Cylinders.QuadPart),
                            static_cast<int>(reported.TracksPerCylinder),
                            static_cast<int>(reported.SectorsPerTrack));
    const std::optional<DiskGeometry> claimed = BootSectorOfVolume();
    if (!claimed || *claimed == geometry || claimed->Cylinders() != geometry.Cylinders() ||
        claimed->Heads() != geometry.Heads() ||
        claimed->SectorsPerTrack() <= geometry.SectorsPerTrack() ||
        FormatOfGeometry(*claimed) == nullptr)
        return 0;
    std::uint8_t last[kBytesPerSector];
    if (ReadVolumeAt(last, static_cast<DWORD>(claimed->TotalBytes()) - kBytesPerSector,
                     kBytesPerSector, nullptr) == 0)
        geometry = *claimed;
    return 0;
}

// A drive answers IOCTL_DISK_GET_DRIVE_GEOMETRY; a file standing in for
// one (a drive letter linked to an image, as under Wine) has a size.
int NtBackend::Measure(DiskGeometry& geometry, std::string& refusal)
{
    if (!EnsureVolumeOpenForReading())
        return Failed();
    DISK_GEOMETRY reported{};
    DWORD returned = 0;
    if (DeviceIoControl(m_drive, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &reported,
                        sizeof reported, &returned, nullptr) &&
        reported.BytesPerSector == kBytesPerSector && reported.MediaType != Unknown &&
        reported.MediaType != RemovableMedia && reported.MediaType != FixedMedia)
        return GeometryOfDriveReport(reported, geometry);
    LARGE_INTEGER size{};
    GET_LENGTH_INFORMATION length{};
    long long bytes = -1;
    if (GetFileSizeEx(m_drive, &size))
        bytes = size.QuadPart;
    else if (DeviceIoControl(m_drive, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                             sizeof length, &returned, nullptr))
        bytes = length.Length.QuadPart;
    if (bytes < 0)
        return Failed();
    const DiskFormat* format = FormatOfSize(bytes);
    if (format == nullptr) {
        refusal = NoFormatOfSize(bytes);
        return 1;
    }
    geometry = format->geometry;
    return 0;
}

// Closes the volume, then opens it once and closes it again; the outcome of
// that probe is not reported.
void NtBackend::Reset()
{
    Release();
    m_drive = OpenVolume(GENERIC_READ | GENERIC_WRITE);
    Release();
}
}  // namespace

std::unique_ptr<SectorBackend> OpenNtBackend(const std::string& path)
{
    return std::make_unique<NtBackend>(path);
}
