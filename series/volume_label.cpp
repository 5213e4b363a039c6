/*
 * Finds a disk's volume label in two places: the root directory's label entry first, and only when
 * that yields nothing the label in the extended boot sector. Both are found from fields of the
 * boot sector's BIOS parameter block at fixed offsets.
 */
#include "series/volume_label.h"

#include <cstddef>
#include <string_view>

namespace {
constexpr std::size_t kSectorBytes = 512;
constexpr std::size_t kEntryBytes = 32;
constexpr std::size_t kLabelBytes = 11;
constexpr std::uint8_t kVolumeLabelAttribute = 0x08;
constexpr std::uint8_t kLongNameAttributes = 0x0f;

unsigned Word(const std::vector<std::uint8_t>& disk, std::size_t at)
{
    // Reads a little-endian 16-bit field, the byte order of every BPB word.
    return disk[at] | (disk[at + 1] << 8);
}

std::string Trimmed(const std::uint8_t* bytes)
{
    std::string label(reinterpret_cast<const char*>(bytes), kLabelBytes);
    const std::size_t end = label.find_last_not_of(' ');
    // A label of spaces only has no non-space byte, so npos shrinks it to empty.
    label.resize(end == std::string::npos ? 0 : end + 1);
    return label;
}

// The label entry of the root directory the BPB describes; empty when the
// BPB is not plausible or the directory has no label entry.
std::string RootDirectoryLabel(const std::vector<std::uint8_t>& disk)
{
    if (Word(disk, 11) != kSectorBytes || disk[16] == 0 || disk[16] > 2)
        return {};
    // The root directory starts after the reserved sectors (offset 14) and the FAT copies (count
    // at 16, sectors each at 22). On a 1.44 MB disk that is 1 + 2 × 9 = sector 19, byte 9728.
    const std::size_t rootSector = Word(disk, 14) + std::size_t{disk[16]} * Word(disk, 22);
    const std::size_t entries = Word(disk, 17);
    for (std::size_t n = 0; n < entries; ++n) {
        const std::size_t at = rootSector * kSectorBytes + n * kEntryBytes;
        if (at + kEntryBytes > disk.size() || disk[at] == 0x00)
            return {};
        const std::uint8_t attributes = disk[at + 11];
        // Deleted entries (first byte 0xE5) are skipped, and so are long-name entries, whose
        // attribute 0x0F also carries the label bit.
        if (disk[at] != 0xe5 && attributes != kLongNameAttributes && (attributes & kVolumeLabelAttribute) != 0)
            return Trimmed(&disk[at]);
    }
    return {};
}

// The label of the extended BPB (signature 0x29 at offset 38).
std::string BootSectorLabel(const std::vector<std::uint8_t>& disk)
{
    if (disk[38] != 0x29)
        return {};
    std::string label = Trimmed(&disk[43]);
    return label == "NO NAME" ? std::string() : label;
}
}  // namespace

std::string VolumeLabelOf(const std::vector<std::uint8_t>& disk)
{
    // Every fixed offset read below lies inside the first sector, so this one size check covers
    // them.
    if (disk.size() < kSectorBytes)
        return {};
    std::string label = RootDirectoryLabel(disk);
    return label.empty() ? BootSectorLabel(disk) : label;
}
