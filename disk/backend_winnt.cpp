// NT backend: the raw volume \\.\A: (or the path set with SetDrivePath),
// read and written at byte offsets through one handle that stays open
// across transfers until ResetDrive.
//
// Invariant: g_hDrive is INVALID_HANDLE_VALUE or an open handle of the
// drive; g_bWritable tells whether it was opened read-write, g_bUncached
// whether without the system's buffering (from ReadFromMedium until the
// drive is released).  A read-only
// handle is never used for a write: writing after reading closes it and
// opens the volume afresh for writing.

#include "disk/boot_sector.h"
#include "disk/disk_format.h"
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

#include <cstring>
#include <optional>
#include <windows.h>
#include <winioctl.h>

namespace {
HANDLE g_hDrive = INVALID_HANDLE_VALUE;
bool g_bWritable = false;
bool g_bUncached = false;

bool HasHandle()
{
    return g_hDrive != INVALID_HANDLE_VALUE && g_hDrive != nullptr;
}

HANDLE OpenVolume(DWORD access)
{
    const DWORD flags = g_bUncached ? FILE_FLAG_NO_BUFFERING : FILE_ATTRIBUTE_NORMAL;
    return CreateFileA(DrivePath().c_str(), access, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

// Writing is refused to a user without write rights on the volume and on a
// write-protected disk; reading may still be allowed.
bool IsRefusedForWriting(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

// Opens the volume read-write, or read-only when writing is refused, so that
// a write-protected disk or a user without write rights can still read.  On
// failure the error is that of the read-write open.
bool EnsureVolumeOpenForReading()
{
    if (HasHandle())
        return true;
    g_hDrive = OpenVolume(GENERIC_READ | GENERIC_WRITE);
    g_bWritable = HasHandle();
    if (!HasHandle() && IsRefusedForWriting(GetLastError())) {
        const DWORD refusal = GetLastError();
        g_hDrive = OpenVolume(GENERIC_READ);
        if (!HasHandle())
            SetLastError(refusal);
    }
    if (!HasHandle()) {
        g_hDrive = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

bool EnsureVolumeOpenForWriting()
{
    if (HasHandle() && g_bWritable)
        return true;
    if (HasHandle())
        CloseHandle(g_hDrive);
    g_hDrive = OpenVolume(GENERIC_READ | GENERIC_WRITE);
    g_bWritable = HasHandle();
    if (!HasHandle()) {
        g_hDrive = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

constexpr DWORD kBytesPerSector = DiskGeometry::kBytesPerSector;

DWORD SectorOffset(int cylinder, int sector, int head)
{
    return static_cast<DWORD>(DiskGeometryInUse().SectorNumber(cylinder, head, sector)) *
           kBytesPerSector;
}

void SeekToSector(int cylinder, int sector, int head)
{
    SetFilePointer(g_hDrive, static_cast<LONG>(SectorOffset(cylinder, sector, head)), nullptr,
                   FILE_BEGIN);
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

// Consecutive sectors of one track are one ReadFile or WriteFile at the
// first one's offset: 9,216 bytes for a whole track of a 1.44 MB disk.  A
// read that fails keeps the whole sectors the system says it moved; the
// system does not say where the failure lies (a failed ReadFile of a
// volume usually reports nothing moved at all).
int ReadVolumeAt(std::uint8_t* buffer, DWORD offset, DWORD asked, ReadShortfall* shortfall)
{
    if (!EnsureVolumeOpenForReading())
        return 1;
    SetFilePointer(g_hDrive, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
    DWORD moved = 0;
    static AlignedTrack track;
    const BOOL ok = ReadFile(g_hDrive, track.bytes, asked, &moved, nullptr);
    const int result = ResultOfTransfer(ok, moved, asked);
    if (result == 0) {
        std::memcpy(buffer, track.bytes, asked);
        return 0;
    }
    const DWORD arrived = (moved < asked ? moved : 0) / kBytesPerSector;
    std::memcpy(buffer, track.bytes, arrived * kBytesPerSector);
    TellShortfall(shortfall, static_cast<int>(arrived), 0);
    return 1;
}

int NtReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                  ReadShortfall* shortfall)
{
    return ReadVolumeAt(buffer, SectorOffset(cylinder, sector, head),
                        static_cast<DWORD>(count) * kBytesPerSector, shortfall);
}

int NtWriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!EnsureVolumeOpenForWriting())
        return 1;
    SeekToSector(cylinder, sector, head);
    const DWORD asked = static_cast<DWORD>(count) * kBytesPerSector;
    DWORD moved = 0;
    static AlignedTrack track;
    std::memcpy(track.bytes, buffer, asked);
    const BOOL ok = WriteFile(g_hDrive, track.bytes, asked, &moved, nullptr);
    return ResultOfTransfer(ok, moved, asked);
}

int NtFlush()
{
    if (!HasHandle())
        return 0;
    return FlushFileBuffers(g_hDrive) ? 0 : 1;
}

void NtRelease()
{
    if (HasHandle())
        CloseHandle(g_hDrive);
    g_hDrive = INVALID_HANDLE_VALUE;
    g_bWritable = false;
    g_bUncached = false;
}

// The volume is opened afresh without the system's buffering, read-write
// as before so that no other program gets at it in between.
int NtReadUncached()
{
    NtRelease();
    g_bUncached = true;
    return EnsureVolumeOpenForReading() ? 0 : 1;
}

std::string NoFormatOfSize(long long bytes)
{
    return "The drive " + DrivePath() + " holds " + ByteCountText(bytes) +
           ", which is the size of none of the formats Mirvel reads and writes (" +
           KnownFormatNames() + ").";
}

std::optional<DiskGeometry> BootSectorOfVolume()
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
int GeometryOfDriveReport(const DISK_GEOMETRY& reported, DiskGeometry& geometry)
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
int NtMeasure(DiskGeometry& geometry, std::string& refusal)
{
    if (!EnsureVolumeOpenForReading())
        return 1;
    DISK_GEOMETRY reported{};
    DWORD returned = 0;
    if (DeviceIoControl(g_hDrive, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &reported,
                        sizeof reported, &returned, nullptr) &&
        reported.BytesPerSector == kBytesPerSector && reported.MediaType != Unknown &&
        reported.MediaType != RemovableMedia && reported.MediaType != FixedMedia)
        return GeometryOfDriveReport(reported, geometry);
    LARGE_INTEGER size{};
    GET_LENGTH_INFORMATION length{};
    long long bytes = -1;
    if (GetFileSizeEx(g_hDrive, &size))
        bytes = size.QuadPart;
    else if (DeviceIoControl(g_hDrive, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                             sizeof length, &returned, nullptr))
        bytes = length.Length.QuadPart;
    if (bytes < 0)
        return 1;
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
void NtReset()
{
    NtRelease();
    g_hDrive = OpenVolume(GENERIC_READ | GENERIC_WRITE);
    NtRelease();
}
}  // namespace

extern const SectorBackend kNtBackend = {NtReadSectors, NtWriteSectors, NtFlush, NtReset,
                                         NtRelease, nullptr, NtReadUncached, NtMeasure};
