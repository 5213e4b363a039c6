// The interface between the sector layer's dispatch and its platform
// backends.  Each backend lives in a file of its own; the build picks the
// files that belong to the target platform.
#pragma once

#include <cstdint>

struct SectorBackend {
    // Move `count` consecutive sectors of one track in one transfer,
    // starting at `sector` (1-18; sector + count - 1 <= 18), between the
    // drive and buffer[0 .. count * 512 - 1].  Return 0 on success and 1 on
    // failure, with the error left for ShowLastError; after a failure it is
    // unknown which of the sectors moved.
    int (*readSectors)(std::uint8_t* buffer, int cylinder, int sector, int head, int count);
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
};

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
