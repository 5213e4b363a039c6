// NT backend: the raw volume \\.\A: (or the path set with SetDrivePath),
// read and written at byte offsets through one handle that stays open
// across transfers until ResetDrive.

#include "disk/geometry.h"
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"

#include <windows.h>

namespace {
HANDLE g_hDrive = INVALID_HANDLE_VALUE;

bool HasHandle()
{
    return g_hDrive != INVALID_HANDLE_VALUE && g_hDrive != nullptr;
}

HANDLE OpenVolume()
{
    return CreateFileA(DrivePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool EnsureVolumeOpen()
{
    if (!HasHandle())
        g_hDrive = OpenVolume();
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

// Consecutive sectors of one track are one ReadFile or WriteFile at the
// first one's offset: 9,216 bytes for a whole track.
int NtReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!EnsureVolumeOpen())
        return 1;
    SeekToSector(cylinder, sector, head);
    const DWORD asked = static_cast<DWORD>(count) * kBytesPerSector;
    DWORD moved = 0;
    const BOOL ok = ReadFile(g_hDrive, buffer, asked, &moved, nullptr);
    return ResultOfTransfer(ok, moved, asked);
}

int NtWriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!EnsureVolumeOpen())
        return 1;
    SeekToSector(cylinder, sector, head);
    const DWORD asked = static_cast<DWORD>(count) * kBytesPerSector;
    DWORD moved = 0;
    const BOOL ok = WriteFile(g_hDrive, buffer, asked, &moved, nullptr);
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
}

// Closes the volume, then opens it once and closes it again; the outcome of
// that probe is not reported.
void NtReset()
{
    NtRelease();
    g_hDrive = OpenVolume();
    NtRelease();
}
}  // namespace

extern const SectorBackend kNtBackend = {NtReadSectors, NtWriteSectors, NtFlush, NtReset,
                                         NtRelease};
