/*
 * Reads the BIOS parameter block in sector 0, little-endian, and turns it into a geometry only
 * when its fields look like a real floppy BPB and add up to whole cylinders. The disagreement
 * message names the boot sector's geometry and the drive's, each by its known format's description
 * or else by its geometry text.
 */
#include "disk/boot_sector.h"

namespace {
unsigned Word(const std::uint8_t* at)
{
    // Little-endian: the low byte comes first.
    return at[0] | unsigned{at[1]} << 8;
}

unsigned long Long(const std::uint8_t* at)
{
    return Word(at) | static_cast<unsigned long>(Word(at + 2)) << 16;
}

bool IsPowerOfTwo(unsigned value)
{
    return value != 0 && (value & (value - 1)) == 0;
}
}  // namespace

std::optional<DiskGeometry> GeometryInBootSector(const std::uint8_t* sector)
{
    const unsigned bytesPerSector = Word(sector + 11);
    const unsigned sectorsPerCluster = sector[13];
    const unsigned reservedSectors = Word(sector + 14);
    const unsigned fats = sector[16];
    const unsigned mediaByte = sector[21];
    const unsigned sectorsPerTrack = Word(sector + 24);
    const unsigned heads = Word(sector + 26);
    unsigned long totalSectors = Word(sector + 19);
    // The 16-bit total is zero when the count needs 32 bits, and then the long at offset 32 holds
    // it.
    if (totalSectors == 0)
        totalSectors = Long(sector + 32);

    const bool plausible = bytesPerSector == DiskGeometry::kBytesPerSector &&
                           IsPowerOfTwo(sectorsPerCluster) && reservedSectors >= 1 &&
                           (fats == 1 || fats == 2) && (mediaByte == 0xF0 || mediaByte >= 0xF8) &&
                           (heads == 1 || heads == 2) && sectorsPerTrack >= 1 &&
                           sectorsPerTrack <= 63 && totalSectors > 0;
    if (!plausible)
        return std::nullopt;
    const unsigned long perCylinder = sectorsPerTrack * heads;
    // For example, 2880 sectors with 18 a track and 2 heads give 36 a cylinder and 80 cylinders; a
    // partial cylinder, or more than 255 cylinders, yields nothing.
    if (totalSectors % perCylinder != 0 || totalSectors / perCylinder > 255)
        return std::nullopt;
    return DiskGeometry(static_cast<int>(totalSectors / perCylinder), static_cast<int>(heads),
                        static_cast<int>(sectorsPerTrack));
}

namespace {
std::string Described(const DiskGeometry& geometry)
{
    const DiskFormat* format = FormatOfGeometry(geometry);
    return format != nullptr ? std::string(format->description) : GeometryText(geometry);
}
}  // namespace

std::string BootSectorDisagreement(const DiskGeometry& found, const std::uint8_t* sector)
{
    const std::optional<DiskGeometry> claimed = GeometryInBootSector(sector);
    // An empty result means no BPB was found or the two geometries agree.
    if (!claimed || *claimed == found)
        return {};
    return "The disk's boot sector describes " + Described(*claimed) + ", but the drive holds " +
           Described(found) + ": Mirvel goes by the drive.";
}
