// The numbering of the standard 1.44 MB disk, as DiskGeometry numbers every
// format.
#include "disk/disk_format.h"

#include <gtest/gtest.h>

namespace {
struct SectorCase {
    const char* name;
    int number;
    int cylinder;
    int head;
    int sector;
};

void PrintTo(const SectorCase& c, std::ostream* os)
{
    *os << c.name;
}

// With 18 sectors a track and 2 heads, a cylinder holds 36 sectors: 1449 = 40 × 36 + 9, the 10th
// sector of head 0 on cylinder 40.
const SectorCase kSectorCases[] = {
    {"firstSector", 0, 0, 0, 1},
    {"lastOfFirstTrack", 17, 0, 0, 18},
    {"firstOfSecondHead", 18, 0, 1, 1},
    {"firstOfSecondCylinder", 36, 1, 0, 1},
    {"middleOfDisk", 1449, 40, 0, 10},
    {"lastSector", 2879, 79, 1, 18},
};

class SectorMapping : public testing::TestWithParam<SectorCase> {};

TEST_P(SectorMapping, NumberAndAddressConvertBothWays)
{
    const SectorCase& c = GetParam();
    const CHSAddress address = StandardFormat().geometry.ToCHS(c.number);
    EXPECT_EQ(address.cylinder, c.cylinder);
    EXPECT_EQ(address.head, c.head);
    EXPECT_EQ(address.sector, c.sector);
    EXPECT_EQ(StandardFormat().geometry.SectorNumber(c.cylinder, c.head, c.sector), c.number);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectorMapping, testing::ValuesIn(kSectorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sector numbers in a real address start at 1, so the all-zero result cannot be mistaken for
// sector 0, which is 0, 0, 1.
TEST(SectorToCHS, NegativeNumberGivesAllZero)
{
    for (int n : {-1, -18, -100000}) {
        const CHSAddress address = StandardFormat().geometry.ToCHS(n);
        EXPECT_EQ(address.head, 0);
        EXPECT_EQ(address.cylinder, 0);
        EXPECT_EQ(address.sector, 0);
    }
}

TEST(SectorToCHS, EverySectorMapsToADistinctAddressInOrder)
{
    const DiskGeometry& geometry = StandardFormat().geometry;
    // A round trip over every sector; ASSERT stops at the first mismatch instead of reporting
    // thousands.
    for (int n = 0; n < geometry.TotalSectors(); ++n) {
        const CHSAddress a = geometry.ToCHS(n);
        ASSERT_EQ(geometry.SectorNumber(a.cylinder, a.head, a.sector), n) << n;
    }
    // 2880 sectors × 512 bytes = 1474560.
    EXPECT_EQ(geometry.TotalSectors(), 2880);
    EXPECT_EQ(geometry.TotalBytes(), 1474560);
}
}  // namespace
