/*
 * Holds the table of known floppy formats and the lookups and message texts built on it.
 * FormatOfSize and FormatOfGeometry scan the table in order and hand back a pointer into the
 * static table, so a result stays valid for the life of the program. DiskGeometry turns linear
 * sector numbers into addresses and back, counting cylinder first, then head, then sector.
 */
#include "disk/disk_format.h"

#include <array>

namespace {
constexpr DriveTiming kDoubleDensity{250, 300};
constexpr DriveTiming kHighDensity35{500, 300};
constexpr DriveTiming kHighDensity525{500, 360};
constexpr DriveTiming kExtraDensity{1000, 300};

// Row order matters: StandardFormat takes index 6, LargestFormat and the static_assert take the
// last row, and KnownFormatNames lists rows in this order, so inserting a row shifts what these
// return.
constexpr std::array<DiskFormat, 9> kFormats = {{
    {"160 KB", "160 KB, 5.25-inch single-sided double density", {40, 1, 8}, kDoubleDensity, 0xFE},
    {"180 KB", "180 KB, 5.25-inch single-sided double density", {40, 1, 9}, kDoubleDensity, 0xFC},
    {"320 KB", "320 KB, 5.25-inch double density", {40, 2, 8}, kDoubleDensity, 0xFF},
    {"360 KB", "360 KB, 5.25-inch double density", {40, 2, 9}, kDoubleDensity, 0xFD},
    {"720 KB", "720 KB, 3.5-inch double density", {80, 2, 9}, kDoubleDensity, 0xF9},
    {"1.2 MB", "1.2 MB, 5.25-inch high density", {80, 2, 15}, kHighDensity525, 0xF9},
    {"1.44 MB", "1.44 MB, 3.5-inch high density", {80, 2, 18}, kHighDensity35, 0xF0},
    {"DMF 1.68 MB", "DMF 1.68 MB, 3.5-inch high density, 21 sectors a track", {80, 2, 21},
     kHighDensity35, 0xF0},
    {"2.88 MB", "2.88 MB, 3.5-inch extra density", {80, 2, 36}, kExtraDensity, 0xF0},
}};
}  // namespace

CHSAddress DiskGeometry::ToCHS(std::int32_t n) const
{
    if (n < 0)
        return CHSAddress{0, 0, 0};
    // On 1.44 MB (2 heads, 18 sectors a track), n = 40 gives head (40 / 18) % 2 = 0, cylinder 40 /
    // 36 = 1 and sector 40 % 18 + 1 = 5; the braces follow CHSAddress's head, cylinder, sector
    // order.
    return CHSAddress{(n / m_sectorsPerTrack) % m_heads, n / SectorsPerCylinder(),
                      n % m_sectorsPerTrack + 1};
}

std::int32_t DiskGeometry::SectorNumber(int cylinder, int head, int sector) const
{
    // Inverse of ToCHS: SectorNumber(1, 0, 5) on 1.44 MB gives 36 + 0 + 4 = 40.
    return cylinder * SectorsPerCylinder() + head * m_sectorsPerTrack + (sector - 1);
}

std::span<const DiskFormat> KnownFormats()
{
    return kFormats;
}

const DiskFormat* FormatOfSize(long long bytes)
{
    // Every row's total size differs (163,840 up to 2,949,120 bytes), so at most one row can
    // match.
    for (const DiskFormat& format : kFormats)
        if (format.geometry.TotalBytes() == bytes)
            return &format;
    return nullptr;
}

const DiskFormat* FormatOfGeometry(const DiskGeometry& geometry)
{
    // The defaulted == compares cylinders, heads and sectors a track, so a geometry that has a
    // known format's size but a different shape gives nullptr.
    for (const DiskFormat& format : kFormats)
        if (format.geometry == geometry)
            return &format;
    return nullptr;
}

const DiskFormat& StandardFormat()
{
    return kFormats[6];
}

const DiskFormat& LargestFormat()
{
    return kFormats.back();
}

// Fails the build if the header's constant and the last row drift apart.
static_assert(kFormats.back().geometry.SectorsPerTrack() == kMostSectorsPerTrack);

std::string ByteCountText(long long bytes)
{
    std::string digits = std::to_string(bytes < 0 ? -bytes : bytes);
    // Inserting from the right keeps the earlier positions valid: "1474560" gets a comma at 4,
    // then at 1, giving "1,474,560"; with three digits or fewer the loop does not run.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    // Only exactly 1 takes the singular; the sign is put back in front of the grouped magnitude,
    // so -1000 gives "-1,000 bytes".
    return (bytes < 0 ? "-" : "") + digits + (bytes == 1 ? " byte" : " bytes");
}

std::string KnownFormatNames()
{
    std::string names;
    for (const DiskFormat& format : kFormats)
        names += (names.empty() ? "" : ", ") + std::string(format.name);
    return names;
}

std::string GeometryText(const DiskGeometry& geometry)
{
    // For {40, 1, 9} this gives "40 cylinders, 1 head, 9 sectors a track".
    return std::to_string(geometry.Cylinders()) + " cylinders, " +
           std::to_string(geometry.Heads()) + (geometry.Heads() == 1 ? " head, " : " heads, ") +
           std::to_string(geometry.SectorsPerTrack()) + " sectors a track";
}
