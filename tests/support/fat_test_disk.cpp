/*
 * Builds a FAT12 floppy image in memory. The constructor writes a boot sector and empty FATs. Link
 * and Chain set 12-bit FAT entries in both copies. AddEntry and AddLongNamed write 32-byte
 * directory entries into slots handed out by NextSlot. NextSlot keeps a per-directory count in
 * m_slots and, for a subdirectory, follows the FAT as it stands at that call. A test must
 * therefore chain a directory's clusters before it adds more than 16 entries to it.
 */
#include "tests/support/fat_test_disk.h"

#include <cstring>
#include <stdexcept>

namespace {
constexpr int kSectorBytes = 512;
constexpr int kEntryBytes = 32;
constexpr int kEntriesPerSector = kSectorBytes / kEntryBytes;
constexpr int kFatStarts[] = {1, 10};
constexpr int kRootStart = 19;
constexpr int kRootEntries = 224;
constexpr std::uint8_t kAttributeLongName = 0x0F;

// Little-endian 16-bit store; any bits of value above 16 are dropped.
void PutWord(std::uint8_t* p, unsigned value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// The long-name checksum of the 11 short-name bytes. Each step rotates the sum right by one bit
// and adds the next byte, mod 256. It reads name[0] to name[10], so name must hold at least 11
// bytes.
std::uint8_t ShortNameChecksum(const std::string& name)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<std::uint8_t>(name[i]));
    return sum;
}
}  // namespace

// 1000 bytes at 512 per cluster take clusters 2 and 3. The attribute 0x20 is the archive bit.
std::vector<std::uint8_t> FatTestDisk()
{
    FatTestVolume volume;
    volume.Chain(2, 2);
    volume.AddEntry(FatTestVolume::kRoot, "README  TXT", 0x20, 2, 1000);
    return volume.Bytes();
}

// The image is 2880 zeroed sectors of 512 bytes, so every FAT entry the code below leaves alone
// reads as free, and every directory slot as unused.
FatTestVolume::FatTestVolume() : m_disk(static_cast<std::size_t>(2880) * kSectorBytes)
{
    // Jump, OEM name, then the parameters: 512 bytes a sector, 1 sector a
    // cluster, 1 reserved, 2 FATs, 224 root entries, 2880 sectors, media
    // F0, 9 sectors a FAT, 18 a track, 2 heads.
    const std::uint8_t boot[] = {0xEB, 0x3C, 0x90, 'M', 'S', 'W', 'I', 'N', '4', '.', '1',
                                 0x00, 0x02, 1,    1,   0,   2,   0xE0, 0x00, 0x40, 0x0B, 0xF0,
                                 9,    0,    18,   0,   2,   0};
    std::memcpy(m_disk.data(), boot, sizeof boot);
    // Boot sector signature at the end of sector 0.
    m_disk[510] = 0x55;
    m_disk[511] = 0xAA;
    // Entries 0 and 1 of each FAT hold the media byte F0 and FF fill, which are reserved in FAT12.
    for (const int fatStart : kFatStarts) {
        const std::uint8_t media[] = {0xF0, 0xFF, 0xFF};
        std::memcpy(m_disk.data() + fatStart * kSectorBytes, media, sizeof media);
    }
}

void FatTestVolume::Link(int cluster, int next)
{
    for (const int fatStart : kFatStarts) {
        // FAT12 packs two 12-bit entries into three bytes, so entry n starts at byte n*3/2. For
        // example, cluster 2 starts at byte 3 and cluster 3 at byte 4.
        std::uint8_t* p = m_disk.data() + fatStart * kSectorBytes + cluster * 3 / 2;
        unsigned pair = p[0] | (p[1] << 8);
        // An odd cluster keeps the pair's low nibble, the even neighbour's top bits, and puts next
        // in the upper 12 bits. An even cluster keeps the top nibble and puts next in the lower 12
        // bits.
        pair = (cluster & 1) != 0 ? (pair & 0x000F) | (static_cast<unsigned>(next) << 4)
                                  : (pair & 0xF000) | static_cast<unsigned>(next);
        PutWord(p, pair);
    }
}

// With count 1, the single cluster links straight to kEnd; a count of 0 or less writes nothing.
void FatTestVolume::Chain(int first, int count)
{
    for (int cluster = first; cluster < first + count; ++cluster)
        Link(cluster, cluster + 1 < first + count ? cluster + 1 : kEnd);
}

// Reads only the first FAT copy, which Link keeps equal to the second.
int FatTestVolume::NextInChain(int cluster) const
{
    const std::uint8_t* p = m_disk.data() + kFatStarts[0] * kSectorBytes + cluster * 3 / 2;
    const unsigned pair = p[0] | (p[1] << 8);
    return static_cast<int>((cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF);
}

// Hands out the next free 32-byte slot of a directory and counts it as used. The root is a fixed
// run of 14 sectors from sector 19, filled in order. A subdirectory fills one cluster, which is
// one sector of 16 entries, then moves on to the cluster the FAT names next.
std::uint8_t* FatTestVolume::NextSlot(int directory)
{
    Slots& slots = m_slots[directory];
    int sector = 0;
    if (directory == kRoot) {
        if (slots.used >= kRootEntries)
            throw std::out_of_range("the root directory is full");
        // For example, the 17th root entry (used is 16) goes to sector 20 at offset 0.
        sector = kRootStart + slots.used / kEntriesPerSector;
    } else {
        // A subdirectory's first entry goes in its own first cluster. Every 16th entry after that
        // follows the FAT on from the cluster in use.
        if (slots.used == 0)
            slots.cluster = directory;
        else if (slots.used % kEntriesPerSector == 0)
            slots.cluster = NextInChain(slots.cluster);
        // A free entry (0), the end mark 0xFFF or any value past 2848 means the chain has no
        // further cluster to fill.
        if (slots.cluster < 2 || slots.cluster > kLastCluster)
            throw std::out_of_range("the directory's chain has no room left");
        sector = SectorOf(slots.cluster);
    }
    // The offset in the sector is used modulo 16, times 32. used is counted afterwards, so the
    // slot is chosen by its value before this call.
    std::uint8_t* entry = m_disk.data() + static_cast<std::size_t>(sector) * kSectorBytes +
                          slots.used % kEntriesPerSector * kEntryBytes;
    ++slots.used;
    return entry;
}

std::uint8_t* FatTestVolume::AddEntry(int directory, const std::string& name, std::uint8_t attributes,
                                      int firstCluster, std::uint32_t size)
{
    // Names are taken only as the 11 stored bytes, padded by the caller.
    if (name.size() != 11)
        throw std::invalid_argument("a short name is stored in 11 bytes");
    std::uint8_t* entry = NextSlot(directory);
    std::memcpy(entry, name.data(), 11);
    entry[11] = attributes;
    PutWord(entry + 26, static_cast<unsigned>(firstCluster));
    // The size is stored as two little-endian words at bytes 28 and 30, which keeps all 32 bits.
    // The first cluster at byte 26 keeps only its low 16 bits.
    PutWord(entry + 28, size & 0xFFFF);
    PutWord(entry + 30, size >> 16);
    return entry;
}

std::uint8_t* FatTestVolume::AddLongNamed(int directory, const std::u16string& name,
                                          const std::string& shortName, std::uint8_t attributes,
                                          int firstCluster, std::uint32_t size)
{
    // Byte offsets of the 13 UTF-16 units in a long-name entry: five from byte 1, six from byte 14
    // and two from byte 28.
    constexpr int kOffsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    constexpr std::size_t kUnitsPerEntry = 13;
    std::u16string units = name;
    // A name that does not fill its last entry gets a 0 terminator, then 0xFFFF padding; a whole
    // multiple of 13 gets neither. For example, 20 units become 20 + 1 + 5 = 26, which is two
    // entries. An empty name gives no long entries.
    if (units.size() % kUnitsPerEntry != 0)
        units += u'\0';
    while (units.size() % kUnitsPerEntry != 0)
        units += u'\xFFFF';
    const int pieces = static_cast<int>(units.size() / kUnitsPerEntry);
    const std::uint8_t checksum = ShortNameChecksum(shortName);
    // Pieces are written last first, ahead of the short entry. The first one written carries 0x40,
    // marking it as the final piece.
    for (int piece = pieces; piece >= 1; --piece) {
        std::uint8_t* entry = NextSlot(directory);
        entry[0] = static_cast<std::uint8_t>(piece | (piece == pieces ? 0x40 : 0));
        entry[11] = kAttributeLongName;
        entry[13] = checksum;
        for (std::size_t k = 0; k < kUnitsPerEntry; ++k)
            PutWord(entry + kOffsets[k], units[static_cast<std::size_t>(piece - 1) * kUnitsPerEntry + k]);
    }
    // The short entry takes the next slot after the pieces, and its pointer is the one returned.
    return AddEntry(directory, shortName, attributes, firstCluster, size);
}
