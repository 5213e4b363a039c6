#include "disk/geometry.h"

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
    const CHSAddress address = SectorToCHS(c.number);
    EXPECT_EQ(address.cylinder, c.cylinder);
    EXPECT_EQ(address.head, c.head);
    EXPECT_EQ(address.sector, c.sector);
    EXPECT_EQ(SectorNumber(c.cylinder, c.head, c.sector), c.number);
    EXPECT_EQ(SectorByteOffset(c.cylinder, c.head, c.sector), long{c.number} * 512);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectorMapping, testing::ValuesIn(kSectorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SectorToCHS, NegativeNumberGivesAllZero)
{
    for (int n : {-1, -18, -100000}) {
        const CHSAddress address = SectorToCHS(n);
        EXPECT_EQ(address.head, 0);
        EXPECT_EQ(address.cylinder, 0);
        EXPECT_EQ(address.sector, 0);
    }
}

TEST(SectorToCHS, EverySectorMapsToADistinctOffsetInOrder)
{
    for (int n = 0; n < kSectorsPerDisk; ++n) {
        const CHSAddress a = SectorToCHS(n);
        ASSERT_EQ(SectorByteOffset(a.cylinder, a.head, a.sector), long{n} * kBytesPerSector) << n;
    }
    EXPECT_EQ(kBytesPerDisk, 1474560);
}
}  // namespace
