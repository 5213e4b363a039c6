// The FAT12 file system of a floppy image, read for one purpose: to tell
// which files and directories hold given sectors, and whether the boot
// sector, a FAT copy or the root directory is among them.
//
// The volume is read from a raw image in memory together with the sectors
// that could not be read (their bytes are zeros and mean nothing).  Where a
// sector of one FAT copy is unreadable the same sector of another copy is
// used; where the boot sector is unreadable, the standard layout of a disk
// of the image's size is assumed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FatFile {
    std::string path;  // "/DOCS/Letter to Anna.txt": long names where present
    bool directory = false;
    std::uint32_t size = 0;  // bytes; 0 for a directory
    std::uint16_t date = 0;  // as stored: bits 15-9 year - 1980, 8-5 month, 4-0 day
    std::uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
    std::vector<int> sectors;  // the sectors its data (or its entries) occupies, in order
    // The file's data cannot all be found: its chain runs through a part of
    // the FAT that no copy could be read of, or ends or loops too early.
    bool chainLost = false;
    bool damaged = false;  // any of its sectors is unreadable, or chainLost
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

private:
    struct Layout {
        int bytesPerSector, sectorsPerCluster, reservedSectors, fatCopies, rootEntries,
            totalSectors, sectorsPerFat;
    };
    bool ReadLayout(std::string& error);
    void ReadFat();
    int NextCluster(int cluster, bool& known) const;
    std::vector<int> Chain(int firstCluster, long long maxClusters, bool& lost) const;
    void ReadDirectory(const std::vector<int>& sectors, const std::string& parent, int depth);
    std::vector<int> ClusterSectors(int cluster) const;
    bool Unreadable(int sector) const;
    int DataStart() const;
    int RootSectors() const;
    int ClusterCount() const;

    const std::vector<std::uint8_t>* m_image = nullptr;
    const std::vector<bool>* m_unreadable = nullptr;
    Layout m_layout{};
    std::vector<std::uint8_t> m_fat;
    std::vector<bool> m_fatSectorKnown;
    std::vector<FatFile> m_files;
    std::vector<bool> m_clusterUsed;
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
