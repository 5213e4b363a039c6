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

#include "disk/geometry.h"
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

#include <cstring>
#include <windows.h>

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

void SeekToSector(int cylinder, int sector, int head)
{
    const DWORD offset =
        static_cast<DWORD>((cylinder * kSectorsPerCylinder + head * kSectorsPerTrack + sector) *
                           kBytesPerSector) -
        kBytesPerSector;
    SetFilePointer(g_hDrive, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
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
    alignas(4096) std::uint8_t bytes[kSectorsPerTrack * kBytesPerSector];
};

// Consecutive sectors of one track are one ReadFile or WriteFile at the
// first one's offset: 9,216 bytes for a whole track.
int NtReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!EnsureVolumeOpenForReading())
        return 1;
    SeekToSector(cylinder, sector, head);
    const DWORD asked = static_cast<DWORD>(count) * kBytesPerSector;
    DWORD moved = 0;
    static AlignedTrack track;
    const BOOL ok = ReadFile(g_hDrive, track.bytes, asked, &moved, nullptr);
    const int result = ResultOfTransfer(ok, moved, asked);
    if (result == 0)
        std::memcpy(buffer, track.bytes, asked);
    return result;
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
                                         NtRelease, nullptr, NtReadUncached};
