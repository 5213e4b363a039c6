/*
 * Pins down the shaded progress painter by its output: the shades it derives from a base colour
 * and the system colours, how far a position fills the bar, and which shade lands on each pixel of
 * horizontal, vertical, tiny and busy bars. Each bar is painted onto a fresh canvas through
 * PaintBar and read back pixel by pixel. Tables of named cases drive the parameterised tests, so a
 * failure names the drawing step it concerns.
 */
#include "controls/shaded_progress_painter.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// Passed to Paint as the background, and the colour every unfilled pixel is expected to take.
constexpr ColorRef kFace = MakeRgb(212, 208, 200);

// The highlight is the painter's starting base colour, and the button shadow and dark shadow
// become the bar's Shadow and DkShadow shades, as the tests below expect.
SystemColors Desktop()
{
    SystemColors colors{};
    colors.highlight = MakeRgb(49, 106, 197);
    colors.buttonFace = kFace;
    colors.buttonShadow = MakeRgb(128, 128, 128);
    colors.darkShadow3d = MakeRgb(0, 0, 0);
    return colors;
}

// Which tone a pixel should have, by name, so that tables read like the
// drawing steps.
enum class Tone { Base, Light1, Light2, Light3, Dark1, Dark2, MidShadow, Shadow, Background };

// Turns a table's tone into the colour expected from the painter's current shades; Background is
// not a shade but the face colour handed to Paint.
ColorRef ToneOf(const BarShades& s, Tone tone)
{
    switch (tone) {
    case Tone::Base: return s.m_crBase;
    case Tone::Light1: return s.m_crLight1;
    case Tone::Light2: return s.m_crLight2;
    case Tone::Light3: return s.m_crLight3;
    case Tone::Dark1: return s.m_crDark1;
    case Tone::Dark2: return s.m_crDark2;
    case Tone::MidShadow: return s.m_crMidShadow;
    case Tone::Shadow: return s.m_crShadow;
    case Tone::Background: return kFace;
    }
    return kInvalidColor;
}

struct PixelCase {
    const char* name;
    int x;
    int y;
    Tone tone;
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name;
}

CCanvas PaintBar(const CShadedProgressPainter& painter, int width, int height, BarPosition bar,
                 bool vertical)
{
    // Filled first with a colour that is neither the face nor any Desktop shade, so a pixel Paint
    // should have set but left alone shows up as a mismatch.
    CCanvas canvas(width, height, MakeRgb(1, 2, 3));
    painter.Paint(canvas, bar, vertical, kFace);
    return canvas;
}

bool SamePicture(const CCanvas& a, const CCanvas& b)
{
    // Compares the raw pixel arrays, so a single differing pixel makes two pictures different.
    return a.Picture().pixels == b.Picture().pixels;
}

TEST(ShadedProgressColors, DeriveFromTheBaseAndTheSystemShadows)
{
    // The light shades step up 51 per channel from the shade before, and a channel that would pass
    // 255 keeps its value: blue goes from 197 to 248, then stays 248 because 299 is too high. The
    // dark shades step down 51 the same way, so red stays 49 throughout. The mid shadow, 64, is
    // halfway between the shadow 128 and the dark shadow 0.
    const BarShades s = ComputeColors(MakeRgb(49, 106, 197), Desktop());
    EXPECT_EQ(s.m_crBase, MakeRgb(49, 106, 197));
    EXPECT_EQ(s.m_crLight1, MakeRgb(100, 157, 248));
    EXPECT_EQ(s.m_crLight2, MakeRgb(151, 208, 248));
    EXPECT_EQ(s.m_crLight3, MakeRgb(202, 208, 248));
    EXPECT_EQ(s.m_crDark1, MakeRgb(49, 55, 146));
    EXPECT_EQ(s.m_crDark2, MakeRgb(49, 4, 95));
    EXPECT_EQ(s.m_crShadow, MakeRgb(128, 128, 128));
    EXPECT_EQ(s.m_crDkShadow, MakeRgb(0, 0, 0));
    EXPECT_EQ(s.m_crMidShadow, MakeRgb(64, 64, 64));
}

TEST(ShadedProgressColors, StartFromTheHighlightAndFollowANewBase)
{
    // SetBaseColor recomputes every shade: Light1 is the new base plus 51 per channel, and Dark2
    // is red 200 less 102, green 10 kept, and blue 60 less 51 once, because a second step would go
    // below 0.
    CShadedProgressPainter painter(Desktop());
    EXPECT_EQ(painter.GetBaseColor(), MakeRgb(49, 106, 197));
    painter.SetBaseColor(MakeRgb(200, 10, 60), Desktop());
    EXPECT_EQ(painter.GetBaseColor(), MakeRgb(200, 10, 60));
    EXPECT_EQ(painter.Shades().m_crLight1, MakeRgb(251, 61, 111));
    EXPECT_EQ(painter.Shades().m_crDark2, MakeRgb(98, 10, 9));
}

struct ExtentCase {
    const char* name;
    int position;
    int lower;
    int upper;
    int length;
    int extent;
};

class BarExtentOf : public testing::TestWithParam<ExtentCase> {};

// The expected extent is the length times the position's offset from lower, divided by the span,
// truncated and clamped to 0..length: 250 * 1000 / 2880 is 86.8, so 86.
TEST_P(BarExtentOf, TruncatesTheFilledLength)
{
    const ExtentCase& c = GetParam();
    EXPECT_EQ(BarExtent(c.position, c.lower, c.upper, c.length), c.extent);
}

// In the last case the span, INT_MAX minus INT_MIN, does not fit an int; position 0 is 2147483648
// above the lower bound, half the span, so the extent is 125.
const ExtentCase kExtentCases[] = {
    {"thousandOfTheDiskOn250Pixels", 1000, 0, 2880, 250, 86},
    {"atTheLowerBoundNothing", 0, 0, 2880, 250, 0},
    {"atTheUpperBoundAll", 2880, 0, 2880, 250, 250},
    {"minMaxSameValueIsEmpty", 5, 5, 5, 250, 0},
    {"belowTheRangeIsEmpty", -1, 0, 100, 250, 0},
    {"aboveTheRangeIsFull", 150, 0, 100, 250, 250},
    {"widestRangeDoesNotOverflow", 0, INT_MIN, INT_MAX, 250, 125},
};
INSTANTIATE_TEST_SUITE_P(Cases, BarExtentOf, testing::ValuesIn(kExtentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A horizontal bar 60 by 12 at half of 0..100: the filled part is x 0..29.
class HorizontalBarPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(HorizontalBarPixel, FollowsTheDrawingSteps)
{
    const CShadedProgressPainter painter(Desktop());
    // Position 50 of 0..100 fills 30 of the 60 columns. The tones run symmetrically inward from
    // the top and bottom rows, and a two-column shadow, mid then outer, sits just past the filled
    // part at x 30 and 31.
    const CCanvas canvas = PaintBar(painter, 60, 12, {0, 100, 50}, false);
    const PixelCase& c = GetParam();
    EXPECT_EQ(canvas.GetPixel(c.x, c.y), ToneOf(painter.Shades(), c.tone));
}

// Column 0 is base all the way down. Column 1 shades more shallowly than the columns inside it: it
// keeps base in row 0 and already reaches the fill colour at row 3.
const PixelCase kHorizontalPixels[] = {
    {"topLeftCornerBase", 0, 0, Tone::Base},
    {"leftEdgeBase", 0, 5, Tone::Base},
    {"bottomLeftCornerBase", 0, 11, Tone::Base},
    {"secondColumnTopBase", 1, 0, Tone::Base},
    {"secondColumnLight1Above", 1, 1, Tone::Light1},
    {"secondColumnLight2Above", 1, 2, Tone::Light2},
    {"secondColumnFillWherePolylineEnds", 1, 3, Tone::Light3},
    {"secondColumnLight2Below", 1, 8, Tone::Light2},
    {"secondColumnLight1Below", 1, 9, Tone::Light1},
    {"secondColumnBaseBelow", 1, 10, Tone::Base},
    {"secondColumnBottomDark1", 1, 11, Tone::Dark1},
    {"topRowDark1", 10, 0, Tone::Dark1},
    {"row1Base", 10, 1, Tone::Base},
    {"row2Light1", 10, 2, Tone::Light1},
    {"row3Light2", 10, 3, Tone::Light2},
    {"middleFill", 10, 5, Tone::Light3},
    {"row7Light2", 10, 7, Tone::Light2},
    {"row8Light1", 10, 8, Tone::Light1},
    {"row9Base", 10, 9, Tone::Base},
    {"row10Dark1", 10, 10, Tone::Dark1},
    {"bottomRowDark2", 10, 11, Tone::Dark2},
    {"innerRightLight2", 27, 5, Tone::Light2},
    {"row1ReachesRMinus2", 28, 1, Tone::Base},
    {"rightInnerEdgeDark1", 28, 5, Tone::Dark1},
    {"topRowReachesRMinus1", 29, 0, Tone::Dark1},
    {"rightEdgeDark2", 29, 5, Tone::Dark2},
    {"bottomRightCornerDark2", 29, 11, Tone::Dark2},
    {"shadowEdgeMid", 30, 5, Tone::MidShadow},
    {"shadowEdgeOuter", 31, 11, Tone::Shadow},
    {"backgroundBeyond", 32, 5, Tone::Background},
};
INSTANTIATE_TEST_SUITE_P(Steps, HorizontalBarPixel, testing::ValuesIn(kHorizontalPixels),
                         [](const auto& info) { return std::string(info.param.name); });

// A vertical bar 12 by 60 at half of 0..100: the filled part is y 30..59.
class VerticalBarPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(VerticalBarPixel, FollowsTheDrawingSteps)
{
    const CShadedProgressPainter painter(Desktop());
    // The filled part hangs from the bottom, rows 30 to 59. Its column tones mirror the horizontal
    // bar's row tones, and row 30, base across, plays the part of the horizontal bar's column 0.
    const CCanvas canvas = PaintBar(painter, 12, 60, {0, 100, 50}, true);
    const PixelCase& c = GetParam();
    EXPECT_EQ(canvas.GetPixel(c.x, c.y), ToneOf(painter.Shades(), c.tone));
}

const PixelCase kVerticalPixels[] = {
    {"backgroundAbove", 5, 29, Tone::Background},
    {"topRowBase", 5, 30, Tone::Base},
    {"topLeftBase", 0, 30, Tone::Base},
    {"topRightBase", 11, 30, Tone::Base},
    {"leftEdgeDark1", 0, 45, Tone::Dark1},
    {"leftEdgeStopsBelowTheBaseTick", 0, 31, Tone::Base},
    {"column1Base", 1, 45, Tone::Base},
    {"column2Light1", 2, 45, Tone::Light1},
    {"column3Light2", 3, 45, Tone::Light2},
    {"middleFill", 5, 45, Tone::Light3},
    {"column7Light2", 7, 45, Tone::Light2},
    {"column8Light1", 8, 45, Tone::Light1},
    {"column9Base", 9, 45, Tone::Base},
    {"column10Dark1", 10, 45, Tone::Dark1},
    {"rightEdgeDark2", 11, 45, Tone::Dark2},
    {"secondRowLight1Left", 1, 31, Tone::Light1},
    {"secondRowLight2Left", 2, 31, Tone::Light2},
    {"secondRowLight2Right", 8, 31, Tone::Light2},
    {"secondRowLight1Right", 9, 31, Tone::Light1},
    {"secondRowBaseRight", 10, 31, Tone::Base},
    {"secondRowDark1Corner", 11, 31, Tone::Dark1},
    {"column1ReachesBMinus2", 1, 58, Tone::Base},
    {"row58Dark1", 5, 58, Tone::Dark1},
    {"bottomRowDark2", 5, 59, Tone::Dark2},
    {"bottomRowStartsAtL1", 1, 59, Tone::Dark2},
    {"bottomLeftDark1", 0, 59, Tone::Dark1},
};
INSTANTIATE_TEST_SUITE_P(Steps, VerticalBarPixel, testing::ValuesIn(kVerticalPixels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShadedProgressPainter, PositionAtTheLowerBoundShowsOnlyTheBackground)
{
    const CShadedProgressPainter painter(Desktop());
    for (bool vertical : {false, true}) {
        // A position at the lower bound fills nothing, and no shadow is drawn either: every pixel
        // in both orientations is the face colour.
        const CCanvas canvas = PaintBar(painter, 40, 40, {10, 20, 10}, vertical);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(canvas.GetPixel(x, y), kFace) << x << "," << y << " vertical " << vertical;
    }
}

TEST(ShadedProgressPainter, EqualBoundsDrawAnEmptyBar)
{
    const CShadedProgressPainter painter(Desktop());
    const CCanvas canvas = PaintBar(painter, 40, 12, {7, 7, 7}, false);
    EXPECT_EQ(canvas.GetPixel(0, 0), kFace);
    EXPECT_EQ(canvas.GetPixel(1, 5), kFace);
}

TEST(ShadedProgressPainter, FullHorizontalBarKeepsItsEdgeInside)
{
    const CShadedProgressPainter painter(Desktop());
    // With the bar filled to the canvas width there is no room for the shadow, and the Dark2 and
    // Dark1 edges still land on the last two columns, 39 and 38.
    const CCanvas canvas = PaintBar(painter, 40, 12, {0, 100, 100}, false);
    EXPECT_EQ(canvas.GetPixel(39, 5), painter.Shades().m_crDark2);
    EXPECT_EQ(canvas.GetPixel(38, 5), painter.Shades().m_crDark1);
}

struct SmallBarCase {
    const char* name;
    int height;
};

class SmallVerticalBar : public testing::TestWithParam<SmallBarCase> {};

TEST_P(SmallVerticalBar, IsOneOutlinedRectangle)
{
    const CShadedProgressPainter painter(Desktop());
    const BarShades& s = painter.Shades();
    const int h = GetParam().height;
    // Bars of one to three rows get no gradient, only a Dark1 outline; at height 3 there is one
    // inner row, and it is base.
    const CCanvas canvas = PaintBar(painter, 10, 100, {0, 100, h}, true);
    const int top = 100 - h;
    EXPECT_EQ(canvas.GetPixel(5, top - 1), kFace);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(canvas.GetPixel(x, top), s.m_crDark1);
        EXPECT_EQ(canvas.GetPixel(x, 99), s.m_crDark1);
    }
    for (int y = top; y < 100; ++y) {
        EXPECT_EQ(canvas.GetPixel(0, y), s.m_crDark1);
        EXPECT_EQ(canvas.GetPixel(9, y), s.m_crDark1);
    }
    if (h == 3) {
        EXPECT_EQ(canvas.GetPixel(5, 98), s.m_crBase) << "the interior is the base colour";
    }
}

const SmallBarCase kSmallBars[] = {{"onePixel", 1}, {"twoPixels", 2}, {"threePixels", 3}};
INSTANTIATE_TEST_SUITE_P(Heights, SmallVerticalBar, testing::ValuesIn(kSmallBars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShadedProgressBusy, StripesFollowTheirPensAcrossTheWholeBar)
{
    CShadedProgressPainter painter(Desktop());
    painter.SetIndeterminate(1);
    const CCanvas canvas = PaintBar(painter, 100, 10, {0, 100, 0}, false);
    const BarShades& s = painter.Shades();
    const ColorRef row0[] = {s.m_crLight3, s.m_crDark2,  s.m_crDark1,  s.m_crBase,
                             s.m_crLight1, s.m_crLight2, s.m_crLight3, s.m_crLight2,
                             s.m_crLight1, s.m_crBase,   s.m_crDark1,  s.m_crLight3};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(canvas.GetPixel(x, 0), row0[x]) << "x " << x;
    EXPECT_EQ(canvas.GetPixel(20, 0), s.m_crLight3);
    EXPECT_EQ(canvas.GetPixel(21, 0), s.m_crDark2) << "the next stripe 20 pixels on";
    // A pixel at (x, y) takes row 0's colour at index (x - y) mod 20: (4, 3) gives index 1, Dark2,
    // and (99, 9) gives 90 mod 20 = 10, Dark1.
    EXPECT_EQ(canvas.GetPixel(4, 3), s.m_crDark2) << "lines run down and right";
    EXPECT_EQ(canvas.GetPixel(99, 9), s.m_crDark1);
}

TEST(ShadedProgressBusy, HorizontalStripesMoveRightOnePixelPerTick)
{
    CShadedProgressPainter painter(Desktop());
    painter.SetIndeterminate(1);
    const CCanvas before = PaintBar(painter, 100, 10, {}, false);
    // One tick moves every stripe one pixel, so the new picture is the old one shifted right by
    // one; the newly uncovered column 0 is not compared.
    painter.AdvancePhase();
    const CCanvas after = PaintBar(painter, 100, 10, {}, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 99; ++x)
            ASSERT_EQ(after.GetPixel(x + 1, y), before.GetPixel(x, y)) << x << "," << y;
}

TEST(ShadedProgressBusy, VerticalStripesMoveUpOnePixelPerTick)
{
    CShadedProgressPainter painter(Desktop());
    painter.SetIndeterminate(1);
    const CCanvas before = PaintBar(painter, 10, 100, {}, true);
    painter.AdvancePhase();
    const CCanvas after = PaintBar(painter, 10, 100, {}, true);
    for (int y = 1; y < 100; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(after.GetPixel(x, y - 1), before.GetPixel(x, y)) << x << "," << y;
}

// Twenty ticks bring the phase back to 0: each of ticks 1 to 19 gives a picture different from the
// first, and the twentieth matches it again, in both orientations.
TEST(ShadedProgressBusy, PictureRepeatsAfterTwentyTicks)
{
    for (bool vertical : {false, true}) {
        CShadedProgressPainter painter(Desktop());
        painter.SetIndeterminate(1);
        const CCanvas first = PaintBar(painter, 73, 73, {}, vertical);
        for (int tick = 1; tick < 20; ++tick) {
            painter.AdvancePhase();
            ASSERT_FALSE(SamePicture(PaintBar(painter, 73, 73, {}, vertical), first)) << tick;
        }
        painter.AdvancePhase();
        EXPECT_EQ(painter.Phase(), 0);
        EXPECT_TRUE(SamePicture(PaintBar(painter, 73, 73, {}, vertical), first));
    }
}

// Switching busy mode on resets the phase to 0, while switching it off leaves the phase at the 7
// ticks taken.
TEST(ShadedProgressBusy, SwitchingOnRestartsThePhaseAndOffKeepsIt)
{
    CShadedProgressPainter painter(Desktop());
    painter.SetIndeterminate(1);
    for (int tick = 0; tick < 7; ++tick)
        painter.AdvancePhase();
    painter.SetIndeterminate(0);
    EXPECT_EQ(painter.Phase(), 7);
    EXPECT_EQ(painter.IsIndeterminate(), 0);
    painter.SetIndeterminate(1);
    EXPECT_EQ(painter.Phase(), 0);
    EXPECT_NE(painter.IsIndeterminate(), 0);
}

// A busy bar draws the same stripes whatever the position, 0 or 70 of 100.
TEST(ShadedProgressBusy, StripesIgnoreThePosition)
{
    CShadedProgressPainter painter(Desktop());
    painter.SetIndeterminate(1);
    EXPECT_TRUE(SamePicture(PaintBar(painter, 50, 10, {0, 100, 0}, false),
                            PaintBar(painter, 50, 10, {0, 100, 70}, false)));
}
}  // namespace
