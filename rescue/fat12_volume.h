// The FAT12 file system of a floppy image, read for one purpose: to tell
// which files and directories hold given sectors, whether the boot sector,
// a FAT copy or the root directory is among them, and what unreadable parts
// of the file system hide.
//
// The volume is read from a raw image in memory together with the sectors
// that could not be read (their bytes are zeros and mean nothing).  Where a
// sector of one FAT copy is unreadable the same sector of another copy is
// used; where the boot sector is unreadable, the standard layout of a disk
// of the image's size is assumed.
//
// Whatever the image holds, the reading is bounded by the disk's size: a
// cluster belongs to one file or directory at most (a chain ends where it
// meets a cluster taken already, repeats itself or leaves the disk), each
// directory is read once, however many entries lead to it, and the tree is
// walked with a work list of its own, not by recursion, to any depth.
// Paths are shown names (rescue/shown_name.h), so a path longer than any a
// real disk holds is shortened in its middle and says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why a chain of clusters stops before the file's size, or a directory's
// end, is reached.
enum class ChainBreak {
    None,
    // It runs through a part of the FAT that no copy could be read of.
    FatLost,
    // A link leads off the disk, to a free or reserved cluster, back into
    // the chain itself, or to its end before the file's size is reached.
    Broken,
    // It runs into a cluster of another file or directory (cross-linked):
    // the cluster stays with the one listed first.
    Shared,
};

// A directory entry that leads to a directory listed at another path.
enum class DirectoryRepeat {
    None,
    // The directory holds this entry itself, or holds a directory that
    // does (the root included): a cycle.
    Loop,
    // A directory listed already elsewhere.
    SecondPath,
};

struct FatFile {
    // "/DOCS/Letter to Anna.txt": long names where present, each shown by
    // the one rule for names (rescue/shown_name.h).
    std::string path;
    bool directory = false;
    std::uint32_t size = 0;  // bytes; 0 for a directory
    std::uint16_t date = 0;  // as stored: bits 15-9 year - 1980, 8-5 month, 4-0 day
    std::uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
    std::vector<int> sectors;  // the sectors its data (or its entries) occupies, in order
    ChainBreak chainBreak = ChainBreak::None;
    std::string sharedWith;  // ChainBreak::Shared: the path the clusters belong to
    DirectoryRepeat repeat = DirectoryRepeat::None;
    // A repeat: the path where the directory it leads to is listed, with
    // its contents, once.  The entry itself has no sectors.
    std::string repeatOf;
    bool damaged = false;  // any of its sectors is unreadable, or its chain breaks
};

class Fat12Volume {
public:
    // Reads the volume.  `image` is the raw disk; `unreadable` has one flag
    // per sector of it.  Returns false, with a reason, when the image holds
    // no FAT12 file system (the boot sector is readable but no FAT12 boot
    // sector, or the image has no standard layout to assume in its place).
    bool Read(const std::vector<std::uint8_t>& image, const std::vector<bool>& unreadable,
              std::string& error);

    // Every file and directory, parents before their contents, each
    // directory's entries in the order they are stored.
    const std::vector<FatFile>& Files() const { return m_files; }

    bool BootSectorHit() const { return m_bootHit; }
    // The boot sector was unreadable and the standard layout was assumed.
    bool LayoutAssumed() const { return m_layoutAssumed; }
    int FatCopies() const { return m_fatCopies; }
    // True when a sector of FAT copy k (0-based) is unreadable.
    bool FatCopyHit(int k) const { return m_fatCopyHit[static_cast<std::size_t>(k)]; }
    // Sectors of the FAT that no copy could be read of.
    int FatSectorsLost() const { return m_fatSectorsLost; }
    bool RootDirectoryHit() const { return m_rootHit; }
    // Unreadable sectors of the data area that belong to no file or
    // directory (free space, or lost with the FAT).
    int UnreadableFreeSectors() const { return m_freeHit; }

    // What the unreadable parts of the file system hide, a sentence each
    // ("the root directory's sector 19 is unreadable: the files listed
    // there are lost from view"): an assumed layout, FAT sectors lost in
    // every copy, directory sectors unreadable before the directory's end,
    // a directory whose chain breaks.  Empty when nothing is hidden.
    const std::vector<std::string>& LostFromView() const { return m_lostFromView; }

private:
    struct Layout {
        int bytesPerSector, sectorsPerCluster, reservedSectors, fatCopies, rootEntries,
            totalSectors, sectorsPerFat;
    };
    struct DirectoryCursor;
    struct Chain;

    bool ReadLayout(std::string& error);
    void ReadFat();
    void ReadTree();
    bool ReadUntilSubdirectory(DirectoryCursor& cursor, DirectoryCursor& child);
    bool ReadEntry(DirectoryCursor& parent, const std::uint8_t* entry, DirectoryCursor& child);
    void FindRepeat(int firstCluster, FatFile& file) const;
    void TakeChain(int firstCluster, int index, FatFile& file);
    void FinishDirectory(const DirectoryCursor& cursor);
    int NextCluster(int cluster, bool& known) const;
    Chain FollowChain(int firstCluster, long long wanted, int owner);
    void TellLostFat();
    void TellBrokenDirectory(const FatFile& directory);
    void CountFreeHits();
    std::vector<int> ClusterSectors(int cluster) const;
    bool Unreadable(int sector) const;
    int DataStart() const;
    int RootStart() const;
    int RootSectors() const;
    int ClusterCount() const;

    const std::vector<std::uint8_t>* m_image = nullptr;
    const std::vector<bool>* m_unreadable = nullptr;
    Layout m_layout{};
    std::vector<std::uint8_t> m_fat;
    std::vector<bool> m_fatSectorKnown;
    std::vector<FatFile> m_files;
    // Per cluster: the index in m_files of the file or directory it
    // belongs to, or kNoOwner.
    std::vector<int> m_clusterOwner;
    // Per entry of m_files: its directory is being read (it lies on the
    // path from the root to the entry being read now).
    std::vector<bool> m_open;
    std::vector<std::string> m_lostFromView;
    bool m_bootHit = false;
    bool m_layoutAssumed = false;
    int m_fatCopies = 0;
    std::vector<bool> m_fatCopyHit;
    int m_fatSectorsLost = 0;
    bool m_rootHit = false;
    int m_freeHit = 0;
};

// "2026-12-17 09:30" for an entry's stored date and time.
std::string FatDateTimeText(std::uint16_t date, std::uint16_t time);
