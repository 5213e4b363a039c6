/*
 * Checks the table of known disk formats both ways: each standard byte size finds one format whose
 * geometry matches the case, that geometry finds the same table entry again, and the last sector
 * number maps to the last cylinder, head and sector and back. Sizes that no format has give null.
 * DiskGeometry's numbering is also checked on a 21-sector and a single-sided layout, and on the
 * text for a geometry that is in no table.
 */
#include "disk/disk_format.h"

#include "tests/support/standard_disk.h"

#include <gtest/gtest.h>

namespace {
struct SizeCase {
    const char* name;
    long long bytes;
    int cylinders;
    int heads;
    int sectorsPerTrack;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each byte count is cylinders × heads × sectors a track × 512, e.g. 80 × 2 × 18 × 512 = 1474560.
const SizeCase kSizeCases[] = {
    {"singleSided160k", 163840, 40, 1, 8},   {"singleSided180k", 184320, 40, 1, 9},
    {"doubleSided320k", 327680, 40, 2, 8},   {"doubleSided360k", 368640, 40, 2, 9},
    {"doubleDensity720k", 737280, 80, 2, 9}, {"highDensity1200k", 1228800, 80, 2, 15},
    {"highDensity1440k", 1474560, 80, 2, 18}, {"dmf1680k", 1720320, 80, 2, 21},
    {"extraDensity2880k", 2949120, 80, 2, 36},
};

class FormatBySize : public testing::TestWithParam<SizeCase> {};

TEST_P(FormatBySize, SizeNamesItsGeometryAndBack)
{
    const SizeCase& c = GetParam();
    const DiskFormat* format = FormatOfSize(c.bytes);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->geometry, DiskGeometry(c.cylinders, c.heads, c.sectorsPerTrack));
    // Pointer equality: FormatOfGeometry must return the very entry FormatOfSize found, not an
    // equal copy.
    EXPECT_EQ(FormatOfGeometry(format->geometry), format);
    const DiskGeometry& g = format->geometry;
    // Sector numbers start at 0 but CHS sectors at 1, so the last address has sector equal to
    // sectorsPerTrack while cylinder and head end one below their counts.
    const CHSAddress last = g.ToCHS(g.TotalSectors() - 1);
    EXPECT_EQ(last.cylinder, c.cylinders - 1);
    EXPECT_EQ(last.head, c.heads - 1);
    EXPECT_EQ(last.sector, c.sectorsPerTrack);
    EXPECT_EQ(g.SectorNumber(last.cylinder, last.head, last.sector), g.TotalSectors() - 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatBySize, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FormatBySize, sizesOfNoFormatAreNone)
{
    // 1474559 and 1474561 lie one byte either side of a known size; three disks' worth is a
    // multiple of one that must not match.
    for (long long bytes : {0LL, 512LL, 1474559LL, 1474561LL, 1474560LL * 3})
        EXPECT_EQ(FormatOfSize(bytes), nullptr) << bytes;
}

TEST(DiskGeometry, dmfSecondHeadStartsAfterTwentyOneSectors)
{
    const DiskGeometry dmf(80, 2, 21);
    // Number 21 is the 22nd sector: past head 0's 21, so head 1 sector 1; heads step before
    // cylinders, so 42 opens cylinder 1.
    const CHSAddress a = dmf.ToCHS(21);
    EXPECT_EQ(a.cylinder, 0);
    EXPECT_EQ(a.head, 1);
    EXPECT_EQ(a.sector, 1);
    EXPECT_EQ(dmf.ToCHS(42).cylinder, 1);
}

TEST(DiskGeometry, singleSidedDiskStepsCylinderEveryTrack)
{
    const DiskGeometry ss(40, 1, 9);
    const CHSAddress a = ss.ToCHS(9);
    EXPECT_EQ(a.cylinder, 1);
    EXPECT_EQ(a.head, 0);
    EXPECT_EQ(a.sector, 1);
}

TEST(DiskGeometry, geometryTextOfAnUnknownGeometry)
{
    EXPECT_EQ(GeometryText(DiskGeometry(77, 1, 26)), "77 cylinders, 1 head, 26 sectors a track");
    EXPECT_EQ(StandardFormat().geometry.TotalBytes(), 1474560);
}
}  // namespace
