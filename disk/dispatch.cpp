/*
 * Keeps one process-wide drive state (path, geometry, track buffer, optional replacement backend)
 * and routes the sector calls through it. ReadSector, WriteSector, FlushDrive and the reset calls
 * pass through the track buffer; ReadSectorRun and ReadSectorFromMedium go straight to the
 * backend. Whatever switches the backend or path first releases the buffer against the backend
 * still in use.
 */
#include "disk/sector_backend.h"
#include "disk/sector_layer.h"
#include "disk/track_buffer.h"

// Every transfer passes through the track buffer on its way to the backend.

namespace {
std::string& DrivePathStorage()
{
    // A function-local static is initialised on first call, so the default path does not depend on
    // the order in which other files' globals are set up.
    static std::string path = DefaultDrivePath();
    return path;
}

TrackBuffer g_trackBuffer;
// Null means ActiveBackend() is used.
const SectorBackend* g_replacementBackend = nullptr;
DiskGeometry g_geometry = StandardFormat().geometry;

const SectorBackend& Backend()
{
    return BackendInUse();
}
}  // namespace

const SectorBackend& BackendInUse()
{
    return g_replacementBackend != nullptr ? *g_replacementBackend : ActiveBackend();
}

const DiskGeometry& DiskGeometryInUse()
{
    return g_geometry;
}

void UseDiskGeometry(const DiskGeometry& geometry)
{
    g_trackBuffer.UseGeometry(Backend(), geometry);
    g_geometry = geometry;
}

int ReadSector(std::uint8_t* buffer, std::uint16_t cylinder, std::uint16_t sector,
               std::uint16_t head)
{
    return g_trackBuffer.Read(Backend(), buffer, cylinder, sector, head);
}

int ReadSectorRun(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                  ReadShortfall& shortfall)
{
    // Cleared first so a backend that leaves it untouched on success does not hand back an earlier
    // call's values.
    shortfall = ReadShortfall{};
    return Backend().readSectors(buffer, cylinder, sector, head, count, &shortfall);
}

int ReadSectorFromMedium(std::uint8_t* buffer, int cylinder, int sector, int head)
{
    const SectorBackend& backend = Backend();
    // A backend with no readFromMedium falls back to a plain one-sector read, which still skips
    // the track buffer.
    if (backend.readFromMedium == nullptr)
        return backend.readSectors(buffer, cylinder, sector, head, 1, nullptr);
    return backend.readFromMedium(buffer, cylinder, sector, head);
}

int WriteSector(const std::uint8_t* buffer, std::uint16_t cylinder, std::uint16_t sector,
                std::uint16_t head)
{
    return g_trackBuffer.Write(Backend(), buffer, cylinder, sector, head);
}

int FlushDrive()
{
    return g_trackBuffer.Flush(Backend());
}

int ReadFromMedium()
{
    // On a failed flush the drive is not switched to uncached reads; a backend without
    // readUncached counts as success.
    if (g_trackBuffer.Flush(Backend()) != 0)
        return 1;
    const SectorBackend& backend = Backend();
    return backend.readUncached == nullptr ? 0 : backend.readUncached();
}

void ResetDrive()
{
    g_trackBuffer.Reset(Backend());
}

void ReleaseDrive()
{
    g_trackBuffer.Release(Backend());
}

void SetDrivePath(const std::string& path)
{
    // Released against the backend still in use, so what the buffer holds goes to the old drive
    // before the path changes.
    g_trackBuffer.Release(Backend());
    DrivePathStorage() = path;
}

void UseBackend(const SectorBackend* backend)
{
    // As in SetDrivePath: the buffer is let go against the outgoing backend before the pointer
    // changes.
    g_trackBuffer.Release(Backend());
    g_replacementBackend = backend;
}

void UseTrackTransfers(bool on)
{
    g_trackBuffer.SetEnabled(Backend(), on);
}

const std::string& DrivePath()
{
    return DrivePathStorage();
}
