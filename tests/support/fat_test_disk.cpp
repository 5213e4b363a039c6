#include "tests/support/fat_test_disk.h"

#include <cstring>

std::vector<std::uint8_t> FatTestDisk()
{
    std::vector<std::uint8_t> disk(static_cast<std::size_t>(2880) * 512);
    // Jump, OEM name, then the parameters: 512 bytes a sector, 1 sector a
    // cluster, 1 reserved, 2 FATs, 224 root entries, 2880 sectors, media
    // F0, 9 sectors a FAT, 18 a track, 2 heads.
    const std::uint8_t boot[] = {0xEB, 0x3C, 0x90, 'M', 'S', 'W', 'I', 'N', '4', '.', '1',
                                 0x00, 0x02, 1,    1,   0,   2,   0xE0, 0x00, 0x40, 0x0B, 0xF0,
                                 9,    0,    18,   0,   2,   0};
    std::memcpy(disk.data(), boot, sizeof boot);
    disk[510] = 0x55;
    disk[511] = 0xAA;
    for (const int fatStart : {1, 10}) {
        const std::uint8_t chain[] = {0xF0, 0xFF, 0xFF, 0x03, 0xF0, 0xFF};  // 2 -> 3 -> end
        std::memcpy(disk.data() + fatStart * 512, chain, sizeof chain);
    }
    std::uint8_t* entry = disk.data() + 19 * 512;  // the root directory
    std::memcpy(entry, "README  TXT", 11);
    entry[11] = 0x20;  // archive
    entry[26] = 2;     // first cluster
    entry[28] = 0xE8;  // 1000 bytes
    entry[29] = 0x03;
    return disk;
}
