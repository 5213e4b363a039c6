// FAT12 file systems made by hand, for tests that need files to name
// without running mkfs.fat, and for volumes no tool would make.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A 1.44 MB disk with one file, /README.TXT, of 1000 bytes in clusters 2
// and 3 (sectors 33 and 34).
constexpr int kReadmeFirstSector = 33;
constexpr int kReadmeLastSector = 34;

std::vector<std::uint8_t> FatTestDisk();

// A 1.44 MB FAT12 disk built entry by entry: 512-byte sectors, one sector a
// cluster, one reserved sector, two FATs of 9 sectors (sectors 1-9 and
// 10-18), 224 root entries (sectors 19-32), cluster n at sector 31 + n, up
// to cluster 2848.  Nothing is checked: a test builds whatever a hostile
// disk could hold.
class FatTestVolume {
public:
    static constexpr int kRoot = 0;  // the root directory, where a directory is asked for
    static constexpr int kEnd = 0xFFF;  // the FAT's end of a chain
    static constexpr int kLastCluster = 2848;

    FatTestVolume();  // formatted, empty

    static constexpr int SectorOf(int cluster) { return 31 + cluster; }

    // Sets the FAT entry of `cluster` to `next` in both copies.
    void Link(int cluster, int next);
    // Links `count` clusters from `first` in a row, the last one ending the chain.
    void Chain(int first, int count);

    // Appends a 32-byte entry to the directory that starts at cluster
    // `directory` (or to the root: kRoot), in the next free slot along the
    // directory's chain as the FAT holds it then.  `name` is the stored
    // 11 bytes of the short name (base padded to 8, extension to 3).
    // Returns the entry, for a test to change further.
    std::uint8_t* AddEntry(int directory, const std::string& name, std::uint8_t attributes,
                           int firstCluster, std::uint32_t size = 0);
    // The long-name entries of `name` (UTF-16 units, any, as stored) and
    // then the short entry they belong to.
    std::uint8_t* AddLongNamed(int directory, const std::u16string& name, const std::string& shortName,
                               std::uint8_t attributes, int firstCluster, std::uint32_t size = 0);

    const std::vector<std::uint8_t>& Bytes() const { return m_disk; }

private:
    struct Slots {
        int used = 0;
        int cluster = 0;  // the cluster the next slot is in, for a subdirectory
    };
    std::uint8_t* NextSlot(int directory);
    int NextInChain(int cluster) const;

    std::vector<std::uint8_t> m_disk;
    std::map<int, Slots> m_slots;
};
