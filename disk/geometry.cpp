/*
 * Converts between sector numbers and cylinder, head and sector addresses on the 1.44 MB layout,
 * counting sectors from 1 within each track.
 */
#include "disk/geometry.h"

CHSAddress SectorToCHS(std::int32_t n)
{
    if (n < 0)
        return CHSAddress{0, 0, 0};
    // For example, n=40 gives cylinder 1, head 0 (40/18=2, 2%2=0) and sector 5.
    return CHSAddress{(n / kSectorsPerTrack) % kHeads, n / kSectorsPerCylinder,
                      n % kSectorsPerTrack + 1};
}

std::int32_t SectorNumber(int cylinder, int head, int sector)
{
    return cylinder * kSectorsPerCylinder + head * kSectorsPerTrack + (sector - 1);
}

long SectorByteOffset(int cylinder, int head, int sector)
{
    return long{SectorNumber(cylinder, head, sector)} * kBytesPerSector;
}
