#include "rescue/fat12_volume.h"

#include "disk/disk_format.h"
#include "rescue/fat_names.h"
#include "rescue/shown_name.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kSectorBytes = DiskGeometry::kBytesPerSector;
constexpr int kEntryBytes = 32;
constexpr int kEntriesPerSector = kSectorBytes / kEntryBytes;
constexpr int kFat12MaxClusters = 4084;
constexpr int kEndOfChain = 0xFF8;
constexpr int kNoOwner = -1;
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

// "sector 19", "sectors 19 to 20", "sectors 19, 25 to 26": the sectors
// sorted, runs joined.
std::string SectorsText(std::vector<int> sectors)
{
    std::sort(sectors.begin(), sectors.end());
    std::string runs;
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        std::size_t last = i;
        while (last + 1 < sectors.size() && sectors[last + 1] == sectors[last] + 1)
            ++last;
        runs += (runs.empty() ? "" : ", ") + std::to_string(sectors[i]);
        if (last > i)
            runs += " to " + std::to_string(sectors[last]);
        i = last;
    }
    return (sectors.size() == 1 ? "sector " : "sectors ") + runs;
}

// A file or directory as its entry describes it, before its chain is known.
FatFile EntryFile(const std::uint8_t* entry, const std::string& path)
{
    FatFile file;
    file.path = path;
    file.directory = (entry[11] & kAttributeDirectory) != 0;
    file.size = file.directory ? 0 : static_cast<std::uint32_t>(Long(entry + 28));
    file.time = static_cast<std::uint16_t>(Word(entry + 22));
    file.date = static_cast<std::uint16_t>(Word(entry + 24));
    return file;
}

// "is" or "are", for a sentence about `count` sectors.
const char* Verb(std::size_t count)
{
    return count == 1 ? " is" : " are";
}
}  // namespace

// A directory being read: where its entries lie and how far it got.
struct Fat12Volume::DirectoryCursor {
    int file = -1;  // its index in m_files; -1 for the root
    std::vector<int> sectors;
    std::size_t nextEntry = 0;
    LongNameCollector longName;
    ShownPath path;
    std::vector<int> hidden;  // its sectors found unreadable before its end
};

struct Fat12Volume::Chain {
    std::vector<int> clusters;
    ChainBreak end = ChainBreak::None;
    int sharedWith = kNoOwner;  // ChainBreak::Shared: the owner of the cluster met
};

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
    *this = Fat12Volume();
    m_image = &image;
    m_unreadable = &unreadable;
    if (!ReadLayout(error))
        return false;
    ReadFat();
    m_clusterOwner.assign(static_cast<std::size_t>(ClusterCount() + 2), kNoOwner);
    if (m_layoutAssumed)
        m_lostFromView.push_back(
            "the boot sector is unreadable: the standard layout of a disk of this size is assumed, "
            "and on a disk formatted otherwise the files are lost from view");
    TellLostFat();
    ReadTree();
    CountFreeHits();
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
        if (imageSectors < 1) {
            error = "the image holds no boot sector";
            return false;
        }
        const std::uint8_t* boot = m_image->data();
        const unsigned total16 = Word(boot + 19);
        m_layout = Layout{static_cast<int>(Word(boot + 11)), boot[13], static_cast<int>(Word(boot + 14)),
                          boot[16], static_cast<int>(Word(boot + 17)),
                          static_cast<int>(total16 != 0 ? total16 : std::min(Long(boot + 32), 1UL << 30)),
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
    m_fat.assign(static_cast<std::size_t>(fatSectors) * kSectorBytes, 0);
    m_fatSectorKnown.assign(static_cast<std::size_t>(fatSectors), false);
    m_fatCopyHit.assign(static_cast<std::size_t>(m_fatCopies), false);
    for (int i = 0; i < fatSectors; ++i) {
        for (int copy = 0; copy < m_fatCopies; ++copy) {
            const int sector = m_layout.reservedSectors + copy * fatSectors + i;
            if (Unreadable(sector)) {
                m_fatCopyHit[static_cast<std::size_t>(copy)] = true;
                continue;
            }
            if (!m_fatSectorKnown[static_cast<std::size_t>(i)]) {
                std::copy_n(m_image->begin() + static_cast<std::ptrdiff_t>(sector) * kSectorBytes,
                            kSectorBytes, m_fat.begin() + static_cast<std::ptrdiff_t>(i) * kSectorBytes);
                m_fatSectorKnown[static_cast<std::size_t>(i)] = true;
            }
        }
        m_fatSectorsLost += m_fatSectorKnown[static_cast<std::size_t>(i)] ? 0 : 1;
    }
}

// One sentence for each run of FAT sectors that no copy could be read of,
// naming the clusters whose links are lost with it.
void Fat12Volume::TellLostFat()
{
    const int fatSectors = m_layout.sectorsPerFat;
    for (int first = 0; first < fatSectors; ++first) {
        if (m_fatSectorKnown[static_cast<std::size_t>(first)])
            continue;
        int last = first;
        while (last + 1 < fatSectors && !m_fatSectorKnown[static_cast<std::size_t>(last + 1)])
            ++last;
        std::vector<int> sectors;
        for (int copy = 0; copy < m_fatCopies; ++copy)
            for (int i = first; i <= last; ++i)
                sectors.push_back(m_layout.reservedSectors + copy * fatSectors + i);
        int firstCluster = 0;
        int lastCluster = 0;
        for (int cluster = 2; cluster < ClusterCount() + 2; ++cluster) {
            // A FAT12 entry is a byte and a half: it may straddle two sectors.
            const int from = cluster * 3 / 2 / kSectorBytes;
            const int to = (cluster * 3 / 2 + 1) / kSectorBytes;
            if (to < first || from > last)
                continue;
            firstCluster = firstCluster == 0 ? cluster : firstCluster;
            lastCluster = cluster;
        }
        if (firstCluster != 0)
            m_lostFromView.push_back("FAT sectors unreadable in every copy (" + SectorsText(sectors) +
                                     "): where clusters " + std::to_string(firstCluster) + " to " +
                                     std::to_string(lastCluster) +
                                     " lead is lost, and with it the rest of any file or directory "
                                     "that runs through them");
        first = last;
    }
}

// Walks the tree from the root with a work list, depth first, so that each
// directory's entries follow it in the listing.  The list holds the
// directories from the root to the one being read.
void Fat12Volume::ReadTree()
{
    DirectoryCursor root;
    for (int n = RootStart(); n < RootStart() + RootSectors(); ++n) {
        root.sectors.push_back(n);
        m_rootHit = m_rootHit || Unreadable(n);
    }
    std::vector<DirectoryCursor> work;
    work.push_back(std::move(root));
    while (!work.empty()) {
        DirectoryCursor child;
        if (ReadUntilSubdirectory(work.back(), child)) {
            m_open[static_cast<std::size_t>(child.file)] = true;
            work.push_back(std::move(child));
            continue;
        }
        FinishDirectory(work.back());
        if (work.back().file >= 0)
            m_open[static_cast<std::size_t>(work.back().file)] = false;
        work.pop_back();
    }
}

// Reads the directory's entries on from where it stopped, up to and
// including the next subdirectory to read (returned in `child`, true), or to
// its end (false).
bool Fat12Volume::ReadUntilSubdirectory(DirectoryCursor& cursor, DirectoryCursor& child)
{
    const std::size_t entries = cursor.sectors.size() * kEntriesPerSector;
    while (cursor.nextEntry < entries) {
        const int sector = cursor.sectors[cursor.nextEntry / kEntriesPerSector];
        if (Unreadable(sector)) {
            cursor.hidden.push_back(sector);
            cursor.longName.Clear();
            cursor.nextEntry = (cursor.nextEntry / kEntriesPerSector + 1) * kEntriesPerSector;
            continue;
        }
        const std::uint8_t* entry = m_image->data() + static_cast<std::size_t>(sector) * kSectorBytes +
                                    cursor.nextEntry % kEntriesPerSector * kEntryBytes;
        ++cursor.nextEntry;
        if (entry[0] == 0x00) {
            // The directory's end: the entries after it are free.
            cursor.nextEntry = entries;
            break;
        }
        if (ReadEntry(cursor, entry, child))
            return true;
    }
    return false;
}

// One 32-byte entry of `parent`: a file or directory is added to the list;
// true, with `child`, for a directory whose entries are to be read next.
bool Fat12Volume::ReadEntry(DirectoryCursor& parent, const std::uint8_t* entry, DirectoryCursor& child)
{
    if (entry[0] == 0xE5) {
        parent.longName.Clear();
        return false;
    }
    if ((entry[11] & 0x3F) == kAttributeLongName) {
        parent.longName.Add(entry);
        return false;
    }
    const std::string longName = parent.longName.Take(entry);
    if ((entry[11] & kAttributeVolume) != 0 || IsDotEntry(entry))
        return false;
    const ShownPath path = parent.path.Child(ShownName(longName.empty() ? ShortEntryName(entry) : longName));
    const int index = static_cast<int>(m_files.size());
    FatFile file = EntryFile(entry, path.Text());
    const int firstCluster = static_cast<int>(Word(entry + 26));
    if (file.directory)
        FindRepeat(firstCluster, file);
    if (file.repeat == DirectoryRepeat::None)
        TakeChain(firstCluster, index, file);
    m_files.push_back(std::move(file));
    m_open.push_back(false);
    const FatFile& added = m_files.back();
    if (!added.directory || added.repeat != DirectoryRepeat::None)
        return false;
    if (added.chainBreak != ChainBreak::None)
        TellBrokenDirectory(added);
    child = DirectoryCursor{};
    child.file = index;
    child.sectors = added.sectors;
    child.path = path;
    return true;
}

// Gives `file`, the entry at `index` of the list, the clusters of its chain
// from firstCluster and the sectors they hold, and tells whether it is
// damaged.
void Fat12Volume::TakeChain(int firstCluster, int index, FatFile& file)
{
    const long long clusterBytes = static_cast<long long>(m_layout.sectorsPerCluster) * kSectorBytes;
    // A directory has no size: its chain goes to its end.
    const long long wanted = file.directory ? -1 : (file.size + clusterBytes - 1) / clusterBytes;
    if (wanted == 0)
        return;
    const Chain chain = FollowChain(firstCluster, wanted, index);
    file.chainBreak = chain.end;
    if (chain.end == ChainBreak::Shared)
        file.sharedWith = m_files[static_cast<std::size_t>(chain.sharedWith)].path;
    for (const int cluster : chain.clusters)
        for (const int n : ClusterSectors(cluster)) {
            file.sectors.push_back(n);
            file.damaged = file.damaged || Unreadable(n);
        }
    file.damaged = file.damaged || file.chainBreak != ChainBreak::None;
}

// Whether the directory entry starting at firstCluster leads to a
// directory listed already: the root (cluster 0, as ".." says), or a
// directory that starts at that cluster.
void Fat12Volume::FindRepeat(int firstCluster, FatFile& file) const
{
    if (firstCluster == 0) {
        file.repeat = DirectoryRepeat::Loop;
        file.repeatOf = "/";
        return;
    }
    if (firstCluster < 2 || firstCluster >= ClusterCount() + 2)
        return;
    const int owner = m_clusterOwner[static_cast<std::size_t>(firstCluster)];
    if (owner == kNoOwner)
        return;
    const FatFile& other = m_files[static_cast<std::size_t>(owner)];
    const bool startsThere =
        other.directory && !other.sectors.empty() && other.sectors.front() == ClusterSectors(firstCluster).front();
    if (!startsThere)
        return;
    const bool holdsTheEntry = m_open[static_cast<std::size_t>(owner)];
    file.repeat = holdsTheEntry ? DirectoryRepeat::Loop : DirectoryRepeat::SecondPath;
    file.repeatOf = other.path;
}

void Fat12Volume::FinishDirectory(const DirectoryCursor& cursor)
{
    if (cursor.hidden.empty())
        return;
    const std::string sectors = SectorsText(cursor.hidden);
    const std::string where = cursor.file < 0
        ? "the root directory's " + sectors
        : sectors + " of the directory " + m_files[static_cast<std::size_t>(cursor.file)].path;
    m_lostFromView.push_back(where + Verb(cursor.hidden.size()) +
                             " unreadable: the files listed there are lost from view");
}

void Fat12Volume::TellBrokenDirectory(const FatFile& directory)
{
    const std::string lost = directory.sectors.empty()
        ? ": the files listed in it are lost from view"
        : ": the files listed in the rest of it are lost from view";
    const std::string chain = "the chain of the directory " + directory.path;
    switch (directory.chainBreak) {
    case ChainBreak::FatLost:
        m_lostFromView.push_back(chain + " runs through FAT sectors unreadable in every copy" + lost);
        break;
    case ChainBreak::Broken: m_lostFromView.push_back(chain + " is broken in the FAT" + lost); break;
    case ChainBreak::Shared:
        m_lostFromView.push_back(chain + " runs into the clusters of " + directory.sharedWith + lost);
        break;
    case ChainBreak::None: break;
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

// The chain from firstCluster, `wanted` clusters long (a file's size), or
// to its end when wanted is negative (a directory's); each cluster taken
// is given to `owner`.  It stops at the first cluster off the disk, taken
// already (by itself: a loop; by another: a cross-link), or whose link the
// FAT has lost.
Fat12Volume::Chain Fat12Volume::FollowChain(int firstCluster, long long wanted, int owner)
{
    Chain chain;
    int cluster = firstCluster;
    while (wanted < 0 || static_cast<long long>(chain.clusters.size()) < wanted) {
        if (cluster < 2 || cluster >= ClusterCount() + 2) {
            chain.end = ChainBreak::Broken;
            break;
        }
        int& taken = m_clusterOwner[static_cast<std::size_t>(cluster)];
        if (taken != kNoOwner) {
            chain.end = taken == owner ? ChainBreak::Broken : ChainBreak::Shared;
            chain.sharedWith = taken;
            break;
        }
        taken = owner;
        chain.clusters.push_back(cluster);
        const long long have = static_cast<long long>(chain.clusters.size());
        bool known = true;
        const int next = NextCluster(cluster, known);
        if (!known) {
            if (wanted < 0 || have < wanted)
                chain.end = ChainBreak::FatLost;
            break;
        }
        if (next >= kEndOfChain) {
            if (wanted > 0 && have < wanted)
                chain.end = ChainBreak::Broken;
            break;
        }
        cluster = next;
    }
    return chain;
}

void Fat12Volume::CountFreeHits()
{
    for (int cluster = 2; cluster < ClusterCount() + 2; ++cluster) {
        if (m_clusterOwner[static_cast<std::size_t>(cluster)] != kNoOwner)
            continue;
        for (const int n : ClusterSectors(cluster))
            m_freeHit += Unreadable(n) ? 1 : 0;
    }
}

std::vector<int> Fat12Volume::ClusterSectors(int cluster) const
{
    std::vector<int> sectors;
    const int first = DataStart() + (cluster - 2) * m_layout.sectorsPerCluster;
    for (int i = 0; i < m_layout.sectorsPerCluster; ++i)
        sectors.push_back(first + i);
    return sectors;
}

bool Fat12Volume::Unreadable(int sector) const
{
    return sector < 0 || static_cast<std::size_t>(sector) >= m_unreadable->size() ||
           (*m_unreadable)[static_cast<std::size_t>(sector)];
}

int Fat12Volume::RootStart() const
{
    return m_layout.reservedSectors + m_layout.fatCopies * m_layout.sectorsPerFat;
}

int Fat12Volume::RootSectors() const
{
    return (m_layout.rootEntries * kEntryBytes + kSectorBytes - 1) / kSectorBytes;
}

int Fat12Volume::DataStart() const
{
    return RootStart() + RootSectors();
}

int Fat12Volume::ClusterCount() const
{
    return (m_layout.totalSectors - DataStart()) / m_layout.sectorsPerCluster;
}
