/*
 * Round-trips MFM tracks through the flux path: sectors are encoded to cells, the cells become
 * flux intervals at a given speed error and jitter, and the separator turns the intervals back
 * into cells for the sector finder. The parameterised test checks the measured cell length and
 * each sector's ID, data CRC and bytes. The limit tests pin down how zero and overlong intervals
 * are handled, the output cap, and when cell measuring gives up.
 */
#include "flux/data_separator.h"
#include "flux/mfm_encoder.h"
#include "flux/mfm_sector_finder.h"
#include "flux/track_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Gives 512 repeatable pseudo-random bytes per seed from a linear congruential step, so each
// sector of a track holds different data.
std::vector<std::uint8_t> SectorBytes(int seed)
{
    std::vector<std::uint8_t> bytes(512);
    std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

struct SeparatorCase {
    int rate;
    int rpm;
    int sectors;
    // Fraction by which the recorded flux runs fast, negative for slow; at 0.03 the measured cell
    // is the nominal cell divided by 1.03.
    double speedUp;
    double jitterNs;
};

class DataSeparator : public testing::TestWithParam<SeparatorCase> {};

// A track recorded at each data rate, by a drive off speed and with jitter,
// gives back every sector with good CRCs, bytes as recorded.
TEST_P(DataSeparator, givesBackEverySectorOfATrack)
{
    const SeparatorCase& c = GetParam();
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<MfmTrackSector> sectors;
    for (int s = 1; s <= c.sectors; ++s)
        data.push_back(SectorBytes(s));
    for (int s = 1; s <= c.sectors; ++s)
        sectors.push_back(MfmTrackSector{3, 1, s, data[static_cast<std::size_t>(s - 1)], {}});
    const MfmTrackLayout layout{c.rate, c.rpm, StandardGap3(c.sectors, c.rate, c.rpm)};
    ASSERT_GT(layout.gap3, 0);
    const auto flux = FluxOfCells(MfmTrackCells(layout, sectors), c.rate, FluxTiming{c.speedUp, c.jitterNs, 5});
    const double cell = MeasuredCellNs(flux);
    EXPECT_NEAR(cell, CellNsOfRate(c.rate) / (1 + c.speedUp), CellNsOfRate(c.rate) * 0.03);
    std::vector<std::uint8_t> cells;
    // The buffer may hold more than the returned count, so only the first count cells are passed
    // on.
    const std::size_t count = SeparateCells(flux, CellNsOfRate(c.rate), 1 << 22, cells);
    std::vector<MfmSectorRead> found;
    FindMfmSectors(std::span(cells.data(), count), found);
    ASSERT_EQ(found.size(), static_cast<std::size_t>(c.sectors));
    for (int s = 1; s <= c.sectors; ++s) {
        const MfmSectorRead& read = found[static_cast<std::size_t>(s - 1)];
        EXPECT_EQ(read.id, (MfmSectorId{3, 1, s, 2}));
        EXPECT_TRUE(read.dataCrcGood) << "sector " << s;
        EXPECT_TRUE(std::equal(read.data.begin(), read.data.end(), data[static_cast<std::size_t>(s - 1)].begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    RatesDriftAndJitter, DataSeparator,
    testing::Values(SeparatorCase{250, 300, 9, 0, 0}, SeparatorCase{250, 300, 9, 0.03, 60},
                    SeparatorCase{250, 300, 9, -0.03, 60}, SeparatorCase{300, 360, 9, 0.03, 50},
                    SeparatorCase{500, 300, 18, 0, 0}, SeparatorCase{500, 300, 18, 0.03, 40},
                    SeparatorCase{500, 300, 21, -0.03, 40}, SeparatorCase{500, 360, 15, 0.03, 40},
                    SeparatorCase{1000, 300, 36, 0.03, 25}, SeparatorCase{1000, 300, 36, -0.03, 25}));

TEST(DataSeparatorLimits, zeroIntervalsAddNothingAndLongOnesAreCut)
{
    std::vector<std::uint8_t> cells;
    const std::size_t count =
        SeparateCells(std::vector<std::uint32_t>{0, 2000, 0, 0, 3000, 1000000}, 1000, 1000, cells);
    cells.resize(count);
    // A 2000 ns interval gives cells 0,1 and a 3000 ns one gives 0,0,1; the million-nanosecond
    // interval is cut to sixteen cells, fifteen zeros and a one.
    EXPECT_EQ(cells, (std::vector<std::uint8_t>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // A hundred two-cell intervals would make 200 cells; the limit keeps the count at 51 or less.
    EXPECT_LE(SeparateCells(std::vector<std::uint32_t>(100, 2000), 1000, 51, cells), 51u);
}

TEST(DataSeparatorLimits, tooFewTransitionsMeasureNoCell)
{
    EXPECT_EQ(MeasuredCellNs(std::vector<std::uint32_t>(10, 2000)), 0);
    EXPECT_EQ(MeasuredCellNs(std::vector<std::uint32_t>(5000, 0)), 0);
}
}  // namespace
