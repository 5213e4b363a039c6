#include "flux/mfm_encoder.h"
#include "flux/mfm_sector_finder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<std::uint8_t> TrackOf(const std::vector<MfmTrackSector>& sectors)
{
    return MfmTrackCells(MfmTrackLayout{500, 300, 84}, sectors);
}

const std::vector<std::uint8_t> kBytes(512, 0x5A);

TEST(MfmSectorFinder, tellsABadDataCrcAndAnIdOfAnotherSize)
{
    std::vector<MfmTrackSector> sectors = {{0, 0, 1, kBytes, {}}, {0, 0, 2, kBytes, 0x1234}};
    std::vector<MfmSectorRead> found;
    FindMfmSectors(TrackOf(sectors), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].hasData && found[0].dataCrcGood);
    EXPECT_TRUE(found[1].hasData);
    EXPECT_FALSE(found[1].dataCrcGood);
    EXPECT_EQ(found[1].dataCrc, 0x1234);
}

// An ID whose CRC fails is no sector: the cells of its cylinder byte are
// changed after recording.
TEST(MfmSectorFinder, skipsAnIdWhoseCrcFails)
{
    std::vector<std::uint8_t> cells = TrackOf({{0, 0, 1, kBytes, {}}, {0, 0, 2, kBytes, {}}});
    std::vector<MfmSectorRead> found;
    FindMfmSectors(cells, found);
    ASSERT_EQ(found.size(), 2u);
    // The first ID's cylinder byte begins 16 cells after its mark; its
    // lowest data bit is the last cell of that byte.
    const std::size_t idMark = (80 + 12 + 4 + 50 + 12 + 3) * 16;
    cells[idMark + 16 + 15] ^= 1;
    FindMfmSectors(cells, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id.sector, 2);
}

// A forged track of nothing but sync marks and ID marks costs a bounded
// number of sectors.
TEST(MfmSectorFinder, keepsABoundedNumberOfIds)
{
    std::vector<MfmTrackSector> sectors;
    for (int s = 1; s <= 200; ++s)
        sectors.push_back({0, 0, s % 250, kBytes, {}});
    const std::vector<std::uint8_t> cells = MfmTrackCells(MfmTrackLayout{1000, 60, 0}, sectors);
    std::vector<MfmSectorRead> found;
    FindMfmSectors(cells, found);
    EXPECT_EQ(found.size(), kMostIdsPerRevolution);
}

TEST(MfmSectorFinder, findsNothingInNoise)
{
    std::vector<std::uint8_t> cells(100000);
    std::uint32_t state = 7;
    for (std::uint8_t& cell : cells) {
        state = state * 1103515245u + 12345u;
        cell = static_cast<std::uint8_t>((state >> 16) & 1);
    }
    std::vector<MfmSectorRead> found;
    FindMfmSectors(cells, found);
    EXPECT_TRUE(found.empty());
}
}  // namespace
