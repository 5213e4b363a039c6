#include "rescue/fat12_volume.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {
constexpr int kSectorBytes = 512;
constexpr int kEntryBytes = 32;
constexpr int kMaxDepth = 32;
constexpr int kFat12MaxClusters = 4084;
constexpr std::uint8_t kAttributeVolume = 0x08;
constexpr std::uint8_t kAttributeDirectory = 0x10;
constexpr std::uint8_t kAttributeLongName = 0x0F;

unsigned Word(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

unsigned long Long(const std::uint8_t* p)
{
    return Word(p) | (static_cast<unsigned long>(Word(p + 2)) << 16);
}

// The standard layouts of the DOS formats, by total sectors, for a disk
// whose boot sector cannot be read.
struct StandardLayout {
    int totalSectors, sectorsPerCluster, rootEntries, sectorsPerFat;
};
constexpr StandardLayout kStandardLayouts[] = {
    {320, 1, 64, 1},     // 160 KB
    {360, 1, 64, 2},     // 180 KB
    {640, 2, 112, 1},    // 320 KB
    {720, 2, 112, 2},    // 360 KB
    {1440, 2, 112, 3},   // 720 KB
    {2400, 1, 224, 7},   // 1.2 MB
    {2880, 1, 224, 9},   // 1.44 MB
    {3360, 4, 16, 3},    // DMF 1.68 MB
    {5760, 2, 240, 9},   // 2.88 MB
};

void AppendUtf8(std::string& text, unsigned code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The short name's checksum that its long-name entries carry.
std::uint8_t ShortNameChecksum(const std::uint8_t* entry)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
    return sum;
}

// "README.TXT"; lower case where the entry's case flags say so, as Windows
// NT and mtools store names like "readme.txt" without a long name.
std::string ShortName(const std::uint8_t* entry)
{
    const bool lowerBase = (entry[12] & 0x08) != 0;
    const bool lowerExtension = (entry[12] & 0x10) != 0;
    auto part = [&](int from, int length, bool lower) {
        std::string text;
        for (int i = from; i < from + length; ++i) {
            char c = static_cast<char>(entry[i]);
            if (i == 0 && entry[0] == 0x05)
                c = static_cast<char>(0xE5);
            if (lower && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            text += c;
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    const std::string base = part(0, 8, lowerBase);
    const std::string extension = part(8, 3, lowerExtension);
    return extension.empty() ? base : base + "." + extension;
}

// Collects the pieces of a long name as its entries come, last piece first.
class LongNameCollector {
public:
    void Add(const std::uint8_t* entry)
    {
        const int sequence = entry[0] & 0x1F;
        if ((entry[0] & 0x40) != 0) {
            m_pieces.assign(static_cast<std::size_t>(sequence), {});
            m_checksum = entry[13];
            m_expected = sequence;
        }
        if (sequence < 1 || sequence != m_expected || entry[13] != m_checksum ||
            static_cast<std::size_t>(sequence) > m_pieces.size()) {
            Clear();
            return;
        }
        std::vector<unsigned>& piece = m_pieces[static_cast<std::size_t>(sequence - 1)];
        for (int offset : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30})
            piece.push_back(Word(entry + offset));
        --m_expected;
    }

    // The long name belonging to the short entry, or "" when there is none
    // or it is not whole.
    std::string Take(const std::uint8_t* shortEntry)
    {
        std::string name;
        if (!m_pieces.empty() && m_expected == 0 && ShortNameChecksum(shortEntry) == m_checksum) {
            for (const auto& piece : m_pieces)
                for (unsigned code : piece) {
                    if (code == 0 || code == 0xFFFF)
                        break;
                    AppendUtf8(name, code);
                }
        }
        Clear();
        return name;
    }

    void Clear()
    {
        m_pieces.clear();
        m_expected = -1;
    }

private:
    std::vector<std::vector<unsigned>> m_pieces;
    std::uint8_t m_checksum = 0;
    int m_expected = -1;
};
}  // namespace

std::string FatDateTimeText(std::uint16_t date, std::uint16_t time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", 1980 + (date >> 9),
                  (date >> 5) & 0x0F, date & 0x1F, time >> 11, (time >> 5) & 0x3F);
    return text;
}

bool Fat12Volume::Read(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable,
                       std::string& error)
{
    m_image = &image;
    m_unreadable = &unreadable;
    m_files.clear();
    if (!ReadLayout(error))
        return false;
    ReadFat();
    m_clusterUsed.assign(static_cast<std::size_t>(ClusterCount() + 2), false);
    const int rootStart = m_layout.reservedSectors + m_layout.fatCopies * m_layout.sectorsPerFat;
    std::vector<int> rootSectors;
    for (int n = rootStart; n < rootStart + RootSectors(); ++n) {
        rootSectors.push_back(n);
        m_rootHit = m_rootHit || Unreadable(n);
    }
    ReadDirectory(rootSectors, "", 0);
    m_freeHit = 0;
    for (int cluster = 2; cluster < ClusterCount() + 2; ++cluster) {
        if (m_clusterUsed[static_cast<std::size_t>(cluster)])
            continue;
        for (int n : ClusterSectors(cluster))
            m_freeHit += Unreadable(n) ? 1 : 0;
    }
    return true;
}

bool Fat12Volume::ReadLayout(std::string& error)
{
    const int imageSectors = static_cast<int>(m_image->size() / kSectorBytes);
    m_bootHit = Unreadable(0);
    m_layoutAssumed = m_bootHit;
    if (m_bootHit) {
        for (const StandardLayout& standard : kStandardLayouts)
            if (standard.totalSectors == imageSectors) {
                m_layout = Layout{kSectorBytes, standard.sectorsPerCluster, 1, 2,
                                  standard.rootEntries, standard.totalSectors, standard.sectorsPerFat};
                break;
            }
        if (m_layout.totalSectors == 0) {
            error = "the boot sector is unreadable and the disk has no standard layout";
            return false;
        }
    } else {
        const std::uint8_t* boot = m_image->data();
        const unsigned total16 = Word(boot + 19);
        m_layout = Layout{static_cast<int>(Word(boot + 11)), boot[13], static_cast<int>(Word(boot + 14)),
                          boot[16], static_cast<int>(Word(boot + 17)),
                          static_cast<int>(total16 != 0 ? total16 : Long(boot + 32)),
                          static_cast<int>(Word(boot + 22))};
        const int spc = m_layout.sectorsPerCluster;
        const bool valid = m_layout.bytesPerSector == kSectorBytes && spc > 0 && (spc & (spc - 1)) == 0 &&
                           m_layout.reservedSectors >= 1 && m_layout.fatCopies >= 1 &&
                           m_layout.fatCopies <= 4 && m_layout.rootEntries > 0 &&
                           m_layout.sectorsPerFat > 0 && m_layout.totalSectors > 0 &&
                           m_layout.totalSectors <= imageSectors && DataStart() < m_layout.totalSectors &&
                           ClusterCount() >= 1 && ClusterCount() <= kFat12MaxClusters &&
                           m_layout.sectorsPerFat * kSectorBytes * 2 >= (ClusterCount() + 2) * 3;
        if (!valid) {
            error = "its boot sector describes none";
            return false;
        }
    }
    m_fatCopies = m_layout.fatCopies;
    return true;
}

// Builds the FAT from its copies, sector by sector, taking each sector
// from the first copy that could read it.
void Fat12Volume::ReadFat()
{
    const int fatSectors = m_layout.sectorsPerFat;
    m_fat.assign(static_cast<std::size_t>(fatSectors * kSectorBytes), 0);
    m_fatSectorKnown.assign(static_cast<std::size_t>(fatSectors), false);
    m_fatCopyHit.assign(static_cast<std::size_t>(m_fatCopies), false);
    m_fatSectorsLost = 0;
    for (int i = 0; i < fatSectors; ++i) {
        for (int copy = 0; copy < m_fatCopies; ++copy) {
            const int sector = m_layout.reservedSectors + copy * fatSectors + i;
            if (Unreadable(sector)) {
                m_fatCopyHit[static_cast<std::size_t>(copy)] = true;
                continue;
            }
            if (!m_fatSectorKnown[static_cast<std::size_t>(i)]) {
                std::copy_n(m_image->begin() + sector * kSectorBytes, kSectorBytes,
                            m_fat.begin() + i * kSectorBytes);
                m_fatSectorKnown[static_cast<std::size_t>(i)] = true;
            }
        }
        m_fatSectorsLost += m_fatSectorKnown[static_cast<std::size_t>(i)] ? 0 : 1;
    }
}

// The FAT entry of a cluster; `known` is false when a byte of it lies in a
// FAT sector no copy could be read of.
int Fat12Volume::NextCluster(int cluster, bool& known) const
{
    const std::size_t offset = static_cast<std::size_t>(cluster) * 3 / 2;
    if (offset + 1 >= m_fat.size()) {
        known = false;
        return 0;
    }
    known = m_fatSectorKnown[offset / kSectorBytes] && m_fatSectorKnown[(offset + 1) / kSectorBytes];
    const unsigned pair = Word(m_fat.data() + offset);
    return static_cast<int>((cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF);
}

// The clusters of the chain from firstCluster, at most maxClusters of them.
// `lost` tells that the chain could not be followed as far as it should go.
std::vector<int> Fat12Volume::Chain(int firstCluster, long long maxClusters, bool& lost) const
{
    std::vector<int> clusters;
    std::set<int> seen;
    lost = false;
    int cluster = firstCluster;
    while (static_cast<long long>(clusters.size()) < maxClusters) {
        if (cluster < 2 || cluster >= ClusterCount() + 2 || !seen.insert(cluster).second) {
            lost = true;
            break;
        }
        clusters.push_back(cluster);
        bool known = true;
        const int next = NextCluster(cluster, known);
        if (!known) {
            lost = static_cast<long long>(clusters.size()) < maxClusters;
            break;
        }
        if (next >= 0xFF8) {
            // The end of the chain: a file ends where its size says it does.
            lost = maxClusters != (1LL << 30) && static_cast<long long>(clusters.size()) < maxClusters;
            break;
        }
        cluster = next;
    }
    return clusters;
}

std::vector<int> Fat12Volume::ClusterSectors(int cluster) const
{
    std::vector<int> sectors;
    const int first = DataStart() + (cluster - 2) * m_layout.sectorsPerCluster;
    for (int i = 0; i < m_layout.sectorsPerCluster; ++i)
        sectors.push_back(first + i);
    return sectors;
}

void Fat12Volume::ReadDirectory(const std::vector<int>& sectors, const std::string& parent, int depth)
{
    LongNameCollector longName;
    for (int sector : sectors) {
        if (Unreadable(sector)) {
            longName.Clear();
            continue;
        }
        for (int slot = 0; slot < kSectorBytes / kEntryBytes; ++slot) {
            const std::uint8_t* entry =
                m_image->data() + static_cast<std::size_t>(sector) * kSectorBytes + slot * kEntryBytes;
            if (entry[0] == 0x00)
                return;
            if (entry[0] == 0xE5) {
                longName.Clear();
                continue;
            }
            if ((entry[11] & 0x3F) == kAttributeLongName) {
                longName.Add(entry);
                continue;
            }
            const std::string lfn = longName.Take(entry);
            if ((entry[11] & kAttributeVolume) != 0 || entry[0] == '.')
                continue;
            FatFile file;
            file.path = parent + "/" + (lfn.empty() ? ShortName(entry) : lfn);
            file.directory = (entry[11] & kAttributeDirectory) != 0;
            file.size = file.directory ? 0 : static_cast<std::uint32_t>(Long(entry + 28));
            file.time = static_cast<std::uint16_t>(Word(entry + 22));
            file.date = static_cast<std::uint16_t>(Word(entry + 24));
            const int firstCluster = static_cast<int>(Word(entry + 26));
            const long long clusterBytes = static_cast<long long>(m_layout.sectorsPerCluster) * kSectorBytes;
            const long long wanted = file.directory ? (1LL << 30) : (file.size + clusterBytes - 1) / clusterBytes;
            std::vector<int> clusters;
            if (wanted > 0)
                clusters = Chain(firstCluster, wanted, file.chainLost);
            if (file.directory && clusters.empty())
                file.chainLost = true;
            for (int cluster : clusters) {
                m_clusterUsed[static_cast<std::size_t>(cluster)] = true;
                for (int n : ClusterSectors(cluster)) {
                    file.sectors.push_back(n);
                    file.damaged = file.damaged || Unreadable(n);
                }
            }
            file.damaged = file.damaged || file.chainLost;
            m_files.push_back(file);
            if (file.directory && depth < kMaxDepth)
                ReadDirectory(file.sectors, file.path, depth + 1);
        }
    }
}

bool Fat12Volume::Unreadable(int sector) const
{
    return sector < 0 || static_cast<std::size_t>(sector) >= m_unreadable->size() ||
           (*m_unreadable)[static_cast<std::size_t>(sector)];
}

int Fat12Volume::RootSectors() const
{
    return (m_layout.rootEntries * kEntryBytes + kSectorBytes - 1) / kSectorBytes;
}

int Fat12Volume::DataStart() const
{
    return m_layout.reservedSectors + m_layout.fatCopies * m_layout.sectorsPerFat + RootSectors();
}

int Fat12Volume::ClusterCount() const
{
    return (m_layout.totalSectors - DataStart()) / m_layout.sectorsPerCluster;
}
