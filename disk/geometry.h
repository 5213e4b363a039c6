// The numbering of the standard 3.5-inch 1.44 MB disk, for code and tests
// that deal with that format alone.  A job works with the geometry of the
// disk it found in the drive (DiskGeometry in disk/disk_format.h), which
// numbers sectors the same way for every format.
#pragma once

#include "disk/disk_format.h"

#include <cstdint>

constexpr int kBytesPerSector = 512;
constexpr int kSectorsPerTrack = 18;
constexpr int kHeads = 2;
constexpr int kCylinders = 80;
constexpr int kSectorsPerCylinder = kSectorsPerTrack * kHeads;        // 36
constexpr int kSectorsPerDisk = kSectorsPerCylinder * kCylinders;     // 2880
constexpr long kBytesPerDisk = long{kSectorsPerDisk} * kBytesPerSector;  // 1,474,560

// Converts a sector number (0 to 2879) to its address.  A negative number
// gives head, cylinder and sector all 0.
CHSAddress SectorToCHS(std::int32_t n);

// Sector number of an address: cylinder * 36 + head * 18 + (sector - 1).
std::int32_t SectorNumber(int cylinder, int head, int sector);

// Byte offset of an address on the drive, which is also its offset in a raw
// image file.
long SectorByteOffset(int cylinder, int head, int sector);
