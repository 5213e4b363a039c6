// The POSIX backend on a damaged drive (the stand-in of
// tests/support/bad_drive.cpp, loaded with LD_PRELOAD by the test's
// environment, sector 100 unreadable): a read that meets the bad sector
// stops before its cache page, as Linux's does, and the backend hands over
// the sectors before that page and names the page as where the failure
// lies.

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kBadSector = 100;  // cylinder 2, head 1, sector 11; its page holds 96 to 103

TEST(PosixBackendOnADamagedDrive, AFailedReadHandsOverTheSectorsBeforeTheFailingPage)
{
    VirtualDrive drive;
    ASSERT_EQ(setenv("MIRVEL_BAD_DRIVE", drive.drivePath().c_str(), 1), 0);
    Drive opened(drive.Name());
    std::vector<std::uint8_t> buffer(18 * 512);
    ReadShortfall shortfall;
    ASSERT_EQ(opened.ReadSectorRun(buffer.data(), kBadSector, 1, shortfall), 1)
        << "sector " << kBadSector << " read: run this test under the damaged drive (LD_PRELOAD)";

    struct Row {
        const char* name;
        int first;  // sector number, in track 5 (cylinder 2, head 1: sectors 90 to 107)
        int count;
        int arrived;
        int failing;
    };
    const Row rows[] = {
        {"wholeTrackStopsBeforeThePage", 90, 18, 6, 8},
        {"runEndingInThePage", 92, 9, 4, 5},
        {"runBeginningInThePage", 97, 11, 0, 7},
        {"theBadSectorAlone", kBadSector, 1, 0, 1},
    };
    const std::vector<std::uint8_t> disk = VirtualDrive::Pattern(1474560);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buffer.assign(buffer.size(), 0x5A);
        shortfall = ReadShortfall{-1, -1};
        EXPECT_EQ(opened.ReadSectorRun(buffer.data(), row.first, row.count, shortfall), 1);
        EXPECT_EQ(shortfall.arrived, row.arrived);
        EXPECT_EQ(shortfall.failing, row.failing);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + row.arrived * 512,
                               disk.begin() + row.first * 512));
    }
}
}  // namespace
