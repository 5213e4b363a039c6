// The PC floppy formats Mirvel knows, and the geometry of a disk as a value.
//
// A job finds the geometry of the disk in the drive once, when it starts, and
// carries it through: the sector numbering, the image's size, progress and
// messages all follow it.  Every format has 512-byte sectors; sector numbers
// run cylinder by cylinder, head by head, sector by sector, which is also the
// order of a raw image file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// A sector's address: fields in the order head, cylinder, sector.
struct CHSAddress {
    std::int32_t head;
    std::int32_t cylinder;
    std::int32_t sector;  // from 1
};

class DiskGeometry {
public:
    static constexpr int kBytesPerSector = 512;

    constexpr DiskGeometry(int cylinders, int heads, int sectorsPerTrack)
        : m_cylinders(cylinders), m_heads(heads), m_sectorsPerTrack(sectorsPerTrack)
    {
    }

    constexpr int Cylinders() const { return m_cylinders; }
    constexpr int Heads() const { return m_heads; }
    constexpr int SectorsPerTrack() const { return m_sectorsPerTrack; }
    constexpr int SectorsPerCylinder() const { return m_sectorsPerTrack * m_heads; }
    constexpr int Tracks() const { return m_cylinders * m_heads; }
    constexpr int TotalSectors() const { return SectorsPerCylinder() * m_cylinders; }
    constexpr long TotalBytes() const { return long{TotalSectors()} * kBytesPerSector; }

    // The address of sector number n (0 to TotalSectors() - 1); a negative
    // number gives head, cylinder and sector all 0.  Sectors count from 1.
    CHSAddress ToCHS(std::int32_t n) const;
    // Sector number of an address: cylinder * heads * spt + head * spt + sector - 1.
    std::int32_t SectorNumber(int cylinder, int head, int sector) const;

    constexpr bool operator==(const DiskGeometry&) const = default;

private:
    int m_cylinders;
    int m_heads;
    int m_sectorsPerTrack;
};

// How fast a drive moves a format's data: the data rate on the medium and
// the spindle speed of the drive that reads it.
struct DriveTiming {
    int dataRateKbitPerSecond;  // 250 double density, 500 high, 1000 extra
    int rpm;                    // 300; 360 for 5.25-inch high-density drives
};

struct DiskFormat {
    const char* name;         // "720 KB"
    const char* description;  // "720 KB, 3.5-inch double density"
    DiskGeometry geometry;
    DriveTiming timing;
    std::uint8_t mediaByte;   // the boot sector's media descriptor for this format
};

// Every format Mirvel reads and writes, smallest first.
std::span<const DiskFormat> KnownFormats();

// The format whose whole disk is `bytes` long, or nullptr.  Each known
// format has a size of its own, so an image's size names its format.
const DiskFormat* FormatOfSize(long long bytes);

// The known format with exactly that geometry, or nullptr.
const DiskFormat* FormatOfGeometry(const DiskGeometry& geometry);

// The standard 3.5-inch 1.44 MB format.
const DiskFormat& StandardFormat();

// The known format with the most sectors, 2.88 MB: no disk Mirvel reads or
// writes is longer.
const DiskFormat& LargestFormat();

// Sectors a track of the known format with the longest tracks (2.88 MB).
inline constexpr int kMostSectorsPerTrack = 36;

// "1,474,560 bytes": a byte count with thousands separators, for messages.
std::string ByteCountText(long long bytes);

// "160 KB, 180 KB, ..., 2.88 MB": the names of the known formats, for a
// message that says which sizes Mirvel takes.
std::string KnownFormatNames();

// "80 cylinders, 2 heads, 18 sectors a track" for messages about a geometry
// that is no known format.
std::string GeometryText(const DiskGeometry& geometry);
