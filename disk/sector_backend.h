// The interface between the sector layer's dispatch and its platform
// backends.  Each backend lives in a file of its own; the build picks the
// files that belong to the target platform.
#pragma once

#include <cstdint>

struct SectorBackend {
    int (*readSector)(std::uint8_t* buffer, int cylinder, int sector, int head);
    int (*writeSector)(const std::uint8_t* buffer, int cylinder, int sector, int head);
    int (*flush)();
    void (*reset)();    // release the drive, then probe it
    void (*release)();  // release the drive without probing
};

// The backend that g_bWin9x selects on this platform.
const SectorBackend& ActiveBackend();
