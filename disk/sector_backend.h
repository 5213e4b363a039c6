// The interface between the sector layer's dispatch and its platform
// backends.  Each backend lives in a file of its own; the build picks the
// files that belong to the target platform.
#pragma once

#include "disk/disk_format.h"

#include <cstdint>
#include <string>

// How far a read that failed got, as the drive or the system told it:
// sectors 0 .. arrived - 1 of the run are in the buffer, and the failure
// lies within the `failing` sectors after them.  failing is 1 where the
// drive named the very sector (a floppy controller's result says where it
// stopped), more where the system reads in larger units and fails a whole
// unit (a cache page), and 0 where nobody told: then the failure lies
// anywhere in the rest of the run.  Both 0 say nothing, and every backend
// may always answer that.
struct ReadShortfall {
    int arrived = 0;
    int failing = 0;
};

// Tells a failed read's shortfall to a caller that asked for it.
inline void TellShortfall(ReadShortfall* shortfall, int arrived, int failing)
{
    if (shortfall != nullptr)
        *shortfall = ReadShortfall{arrived, failing};
}

struct SectorBackend {
    // Move `count` consecutive sectors of one track in one transfer,
    // starting at `sector` (1 to the geometry's sectors a track, which the
    // run does not pass), between the drive and buffer[0 .. count * 512 -
    // 1], at the place DiskGeometryInUse() gives the address.  Return 0 on success and 1 on
    // failure, with the error left for ShowLastError.  On a failed read,
    // `shortfall` (which may be null) is set to what is known of how far it
    // got; the buffer beyond the sectors that arrived is unknown.
    int (*readSectors)(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                       ReadShortfall* shortfall);
    int (*writeSectors)(const std::uint8_t* buffer, int cylinder, int sector, int head,
                        int count);
    int (*flush)();
    void (*reset)();    // release the drive, then probe it
    void (*release)();  // release the drive without probing
    // Reads one sector from the medium itself, past every cache of the
    // system between it and the drive, with readSectors' results; nullptr
    // where the platform reads the volume uncached anyway.
    int (*readFromMedium)(std::uint8_t* buffer, int cylinder, int sector, int head);
    // From now until the drive is released, readSectors reads the medium
    // itself, past every cache on the way (the system's and the drive
    // driver's).  Called after flush.  Returns 0, or 1 with the error left
    // for ShowLastError; nullptr where reads pass no cache anyway (the BIOS
    // services, a drive model).
    int (*readUncached)();
    // Find the geometry of the disk now in the drive, the way this kind of
    // drive tells it (a file's size, the driver's detected format, the
    // device's capacity); where the drive cannot tell a format from its
    // neighbour, the boot sector settles it (disk/boot_sector.h).  Return
    // 0 with `geometry` set; on failure 1, with `refusal` saying why when
    // the drive answered but no usable geometry came of it, else with the
    // error left for ShowLastError.
    int (*measure)(DiskGeometry& geometry, std::string& refusal);
};

// The geometry by which transfers are addressed: the one the last
// FindDiskFormat found, the standard 1.44 MB one before any.
const DiskGeometry& DiskGeometryInUse();

// The backend transfers go to now: a replacement if one is in use, else the
// platform's.
const SectorBackend& BackendInUse();

// The backend that g_bWin9x selects on this platform.
const SectorBackend& ActiveBackend();

// Puts another backend (a drive model) under the sector layer in place of
// the platform's; nullptr gives the platform's back.  What the layer holds
// for the previous backend is written out and dropped first.
void UseBackend(const SectorBackend* backend);

// Track transfers are on unless switched off here; off, every sector is a
// transfer of its own.  Pending sectors are written out and the buffer is
// dropped first.  For measurements.
void UseTrackTransfers(bool on);
