/*
 * Pins down the colour helpers with worked numbers: the ColorRef layout, lighten and darken that
 * leave a channel alone rather than clamp it, the floored half-difference shadow, the truncated
 * grey value, dimming by a fraction inside its range, and a shift that all channels make together,
 * cut to the room of the channel nearest its bound.
 */
#include "controls/color.h"

#include <gtest/gtest.h>

namespace {
TEST(Color, ChannelsKeepTheirPlacesAndTheTopByteIsZero)
{
    const ColorRef color = MakeRgb(0x12, 0x34, 0x56);
    // Red 0x12 in the low byte, blue 0x56 in the third, top byte zero.
    EXPECT_EQ(color, 0x00563412u);
    EXPECT_EQ(RedOf(color), 0x12);
    EXPECT_EQ(GreenOf(color), 0x34);
    EXPECT_EQ(BlueOf(color), 0x56);
}

TEST(Color, LightenLeavesAChannelThatWouldPass255)
{
    // Adding 51 to 151, 208, 248: 202 fits, but 259 and 299 would pass 255, so those channels keep
    // their values.
    EXPECT_EQ(LightenColor(MakeRgb(49, 106, 197), 51), MakeRgb(100, 157, 248));
    EXPECT_EQ(LightenColor(MakeRgb(151, 208, 248), 51), MakeRgb(202, 208, 248));
    // 204 + 51 reaches 255 exactly and is still applied.
    EXPECT_EQ(LightenColor(MakeRgb(204, 205, 0), 51), MakeRgb(255, 205, 51));
}

TEST(Color, DarkenLeavesAChannelBelowTheAmount)
{
    EXPECT_EQ(DarkenColor(MakeRgb(49, 106, 197), 51), MakeRgb(49, 55, 146));
    EXPECT_EQ(DarkenColor(MakeRgb(49, 55, 146), 51), MakeRgb(49, 4, 95));
    // 51 - 51 = 0 is applied; 50 is below the amount and kept.
    EXPECT_EQ(DarkenColor(MakeRgb(51, 50, 0), 51), MakeRgb(0, 50, 0));
}

TEST(Color, MidShadowTakesTheFloorOfTheHalfDifference)
{
    EXPECT_EQ(MidShadowColor(MakeRgb(128, 128, 128), MakeRgb(0, 0, 0)), MakeRgb(64, 64, 64));
    // 160 + floor(-55 / 2) = 160 - 28
    EXPECT_EQ(MidShadowColor(MakeRgb(160, 160, 160), MakeRgb(105, 105, 105)),
              MakeRgb(132, 132, 132));
    // Red 10 + floor(3 / 2) = 11, green stays 20, blue 30 + floor(-3 / 2) = 28.
    EXPECT_EQ(MidShadowColor(MakeRgb(10, 20, 30), MakeRgb(13, 20, 27)), MakeRgb(11, 20, 28));
}

struct GrayCase {
    const char* name;
    ColorRef color;
    int gray;
};

class GrayValueOf : public testing::TestWithParam<GrayCase> {};

TEST_P(GrayValueOf, TruncatesTheWeightedSum)
{
    // The neutral greys 23, 127 and 254 each come out one lower, so the sum is cut off, not
    // rounded.
    EXPECT_EQ(GrayValue(GetParam().color), GetParam().gray);
    const int g = GetParam().gray;
    EXPECT_EQ(GrayColor(GetParam().color), MakeRgb(g, g, g));
}

const GrayCase kGrayCases[] = {
    {"pureRed", MakeRgb(255, 0, 0), 76},
    {"pureGreen", MakeRgb(0, 255, 0), 149},
    {"pureBlue", MakeRgb(0, 0, 255), 29},
    {"white", MakeRgb(255, 255, 255), 255},
    {"classicButtonFace", MakeRgb(212, 208, 200), 208},
    {"lunaButtonFace", MakeRgb(236, 233, 216), 231},
    {"neutral23DropsOne", MakeRgb(23, 23, 23), 22},
    {"neutral127DropsOne", MakeRgb(127, 127, 127), 126},
    {"neutral254DropsOne", MakeRgb(254, 254, 254), 253},
    {"black", MakeRgb(0, 0, 0), 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, GrayValueOf, testing::ValuesIn(kGrayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Color, DimTakesAQuarterOffTruncated)
{
    // 255 * 0.75 = 191.25 gives 191, 128 gives 96, and 1 * 0.75 = 0.75 gives 0.
    EXPECT_EQ(DimColor(MakeRgb(255, 128, 1), 0.25), MakeRgb(191, 96, 0));
    EXPECT_EQ(DimColor(MakeRgb(255, 128, 1), 1.0), kBlack);
}

TEST(Color, DimOutsideItsRangeChangesNothing)
{
    // 0, 1.5 and -0.5 leave the colour unchanged, while 1.0 above gives black.
    EXPECT_EQ(DimColor(MakeRgb(255, 128, 1), 0.0), MakeRgb(255, 128, 1));
    EXPECT_EQ(DimColor(MakeRgb(255, 128, 1), 1.5), MakeRgb(255, 128, 1));
    EXPECT_EQ(DimColor(MakeRgb(255, 128, 1), -0.5), MakeRgb(255, 128, 1));
}

struct ShiftCase {
    const char* name;
    ColorRef color;
    int shift;
    ColorRef shifted;
};

class ShiftColorBy : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftColorBy, MovesAllChannelsAsFarAsTheNearestBoundAllows)
{
    EXPECT_EQ(ShiftColor(GetParam().color, GetParam().shift), GetParam().shifted);
}

// Up 50 on red 240 has only 15 of room, so every channel moves 15; down 60 on red 40 moves every
// channel by 40.
const ShiftCase kShiftCases[] = {
    {"redLimitsToFifteen", MakeRgb(240, 100, 50), 50, MakeRgb(255, 115, 65)},
    {"classicFaceLimitsTo43", MakeRgb(212, 208, 200), 50, MakeRgb(255, 251, 243)},
    {"lunaFaceLimitsTo19", MakeRgb(236, 233, 216), 50, MakeRgb(255, 252, 235)},
    {"fullRoomMovesByTheShift", MakeRgb(10, 20, 30), 50, MakeRgb(60, 70, 80)},
    {"downwardLimitedByRed", MakeRgb(40, 100, 200), -60, MakeRgb(0, 60, 160)},
    {"zeroLeavesTheColour", MakeRgb(40, 100, 200), 0, MakeRgb(40, 100, 200)},
    {"whiteCannotGoUp", MakeRgb(255, 255, 255), 255, MakeRgb(255, 255, 255)},
    {"fullDownFromWhite", MakeRgb(255, 255, 255), -255, MakeRgb(0, 0, 0)},
};
INSTANTIATE_TEST_SUITE_P(Cases, ShiftColorBy, testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
