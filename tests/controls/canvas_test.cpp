/*
 * Checks CCanvas drawing on small pictures by reading pixels back, mostly through Rows, which
 * turns the picture into strings so whole shapes compare at once. The tests fix the line rules
 * (the end point stays undrawn and the pen moves there), clipping at the picture edges, rectangles
 * with exclusive right and bottom, a dotted focus frame that undoes itself when drawn twice, and
 * compositing of images, masks and embossed ink.
 */
#include "controls/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
constexpr ColorRef kPaper = MakeRgb(200, 200, 200);
constexpr ColorRef kInk = MakeRgb(10, 20, 30);

// The canvas as rows of '#' (ink) and '.' (paper), for pictures that are
// easier to compare whole.
std::vector<std::string> Rows(const CCanvas& canvas)
{
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const ColorRef c = canvas.GetPixel(x, y);
            // Any colour other than ink and paper shows as '?', so a stray colour fails the
            // comparison.
            row += c == kInk ? '#' : c == kPaper ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Canvas, StoresPixelsOpaqueWithBlueInTheLowByte)
{
    CCanvas canvas(2, 1, kPaper);
    canvas.SetPixel(1, 0, MakeRgb(0x11, 0x22, 0x33));
    // Stored pixel: alpha 0xFF on top, then red, green and blue, so 0x11, 0x22, 0x33 reads
    // 0xFF112233, while GetPixel gives the ColorRef back.
    EXPECT_EQ(canvas.Picture().At(1, 0), 0xFF112233u);
    EXPECT_EQ(canvas.GetPixel(1, 0), MakeRgb(0x11, 0x22, 0x33));
}

TEST(Canvas, LineToStopsShortOfItsEndPointAndMovesThere)
{
    CCanvas canvas(6, 3, kPaper);
    canvas.SelectPen(kInk);
    canvas.MoveTo(1, 1);
    // From (1, 1) to (4, 1) inks x 1 to 3; x 4 stays paper.
    canvas.LineTo(4, 1);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"......", ".###..", "......"}));
    // This line starts at (4, 1), the point the first stopped short of, so (4, 1) is inked now
    // while its own end (4, 3) is not.
    canvas.LineTo(4, 3);  // continues from (4, 1)
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"......", ".####.", "....#."}));
}

TEST(Canvas, LinesRunningBackwardStopShortToo)
{
    CCanvas canvas(5, 5, kPaper);
    canvas.SelectPen(kInk);
    canvas.MoveTo(4, 0);
    canvas.LineTo(0, 0);
    canvas.MoveTo(0, 4);
    canvas.LineTo(0, 1);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{".####", ".....", "#....", "#....", "#...."}))
        << "the end points (0, 0) and (0, 1) stay undrawn";
}

TEST(Canvas, DiagonalsStepOnePixelOnBothAxes)
{
    CCanvas canvas(5, 5, kPaper);
    canvas.SelectPen(kInk);
    canvas.MoveTo(0, 0);
    canvas.LineTo(4, 4);
    canvas.MoveTo(4, 0);
    canvas.LineTo(2, 2);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"#...#", ".#.#.", "..#..", "...#.", "....."}));
}

TEST(Canvas, ShallowLinesRoundToTheNearestRow)
{
    CCanvas canvas(5, 2, kPaper);
    canvas.SelectPen(kInk);
    canvas.MoveTo(0, 0);
    canvas.LineTo(4, 1);
    // From (0, 0) to (4, 1) y rises a quarter per step: x 0 and 1 land on row 0, x 2 and 3 on row
    // 1, and the end x 4 is left out.
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"##...", "..##."}));
}

TEST(Canvas, PolylineDrawsItsCornersButNotItsLastPoint)
{
    CCanvas canvas(4, 4, kPaper);
    canvas.SelectPen(kInk);
    canvas.MoveTo(3, 3);
    // Polyline starts at its own first point, not the current position (3, 3), which row 3 shows
    // undrawn; (0, 3) and (0, 0) are drawn as segment starts, the last point (3, 0) is not.
    canvas.Polyline({{0, 3}, {0, 0}, {3, 0}});
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"###.", "#...", "#...", "#..."}));
    canvas.LineTo(3, 2);  // the current position is still (3, 3)
    EXPECT_EQ(canvas.GetPixel(3, 3), kInk);
}

TEST(Canvas, ClipsEverythingToThePicture)
{
    CCanvas canvas(3, 3, kPaper);
    canvas.SelectPen(kInk);
    canvas.MoveTo(-5, 1);
    // Of a line from x -5 to 10 only the part inside survives, the whole of row 1.
    canvas.LineTo(10, 1);
    canvas.MoveTo(-100000, -100000);
    canvas.LineTo(-99000, -99000);
    // Right and bottom are exclusive, so of this rectangle only (0, 0) lies in the picture.
    canvas.FillRect({-4, -4, 1, 1}, kInk);
    canvas.SetPixel(3, 0, kInk);
    canvas.SetPixel(-1, 2, kInk);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"#..", "###", "..."}));
    // Reading outside the picture gives kInvalidColor rather than a pixel.
    EXPECT_EQ(canvas.GetPixel(3, 0), kInvalidColor);
    EXPECT_EQ(canvas.GetPixel(0, -1), kInvalidColor);
}

TEST(Canvas, FrameRectIsOnePixelJustInsideTheEdges)
{
    CCanvas canvas(5, 4, kPaper);
    // With exclusive right and bottom, {0, 0, 4, 3} puts the frame in columns 0 and 3 and rows 0
    // and 2.
    canvas.FrameRect({0, 0, 4, 3}, kInk);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"####.", "#..#.", "####.", "....."}));
}

TEST(Canvas, RectangleOutlinesAndFillsItsInterior)
{
    constexpr ColorRef kFill = MakeRgb(1, 2, 3);
    CCanvas canvas(4, 4, kPaper);
    canvas.Rectangle({0, 0, 4, 3}, kInk, kFill);
    EXPECT_EQ(canvas.GetPixel(0, 0), kInk);
    EXPECT_EQ(canvas.GetPixel(3, 2), kInk);
    EXPECT_EQ(canvas.GetPixel(1, 1), kFill);
    EXPECT_EQ(canvas.GetPixel(2, 1), kFill);
    EXPECT_EQ(canvas.GetPixel(0, 3), kPaper);
}

TEST(Canvas, ThreeDRectGivesTheOuterCornersToTheBottomRightColour)
{
    constexpr ColorRef kLight = MakeRgb(255, 255, 255);
    constexpr ColorRef kDark = MakeRgb(128, 128, 128);
    CCanvas canvas(4, 4, kPaper);
    // Top and left take kLight, bottom and right kDark, and the two corners where they meet, (3,
    // 0) and (0, 3), go to kDark.
    canvas.Draw3dRect({0, 0, 4, 4}, kLight, kDark);
    EXPECT_EQ(canvas.GetPixel(0, 0), kLight);
    EXPECT_EQ(canvas.GetPixel(2, 0), kLight);
    EXPECT_EQ(canvas.GetPixel(0, 2), kLight);
    EXPECT_EQ(canvas.GetPixel(3, 0), kDark) << "top-right corner";
    EXPECT_EQ(canvas.GetPixel(0, 3), kDark) << "bottom-left corner";
    EXPECT_EQ(canvas.GetPixel(3, 3), kDark);
    EXPECT_EQ(canvas.GetPixel(1, 1), kPaper);
}

TEST(Canvas, FocusRectInvertsEveryOtherPixelAndUndoesItself)
{
    CCanvas canvas(6, 5, kBlack);
    // On black, the dots along the top turn (0, 0) and (2, 0) white and leave (1, 0) black.
    canvas.DrawFocusRect({0, 0, 6, 5});
    EXPECT_EQ(canvas.GetPixel(0, 0), kWhite);
    EXPECT_EQ(canvas.GetPixel(1, 0), kBlack);
    EXPECT_EQ(canvas.GetPixel(2, 0), kWhite);
    EXPECT_EQ(canvas.GetPixel(0, 2), kWhite);
    EXPECT_EQ(canvas.GetPixel(5, 1), kWhite);
    EXPECT_EQ(canvas.GetPixel(2, 2), kBlack) << "inside stays";
    // Inverting the same pixels again restores them, so the second call brings back all black.
    canvas.DrawFocusRect({0, 0, 6, 5});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(canvas.GetPixel(x, y), kBlack);
}

// On a screen scaled by 2 the frame is two pixels thick, its dots two
// pixels square.
TEST(Canvas, FocusRectOfThickDotsInvertsEveryOtherDotAndUndoesItself)
{
    CCanvas canvas(10, 10, kBlack);
    // With thickness 2 the dots are 2 by 2: along the top two rows x 0 and 1 turn white, 2 and 3
    // stay black, and so on, as (x / 2) % 2 checks.
    canvas.DrawFocusRect({0, 0, 10, 10}, 2);
    for (int y : {0, 1})
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(canvas.GetPixel(x, y), (x / 2) % 2 == 0 ? kWhite : kBlack) << x << "," << y;
    EXPECT_EQ(canvas.GetPixel(9, 9), kWhite) << "bottom-right dot";
    EXPECT_EQ(canvas.GetPixel(8, 9), kWhite);
    EXPECT_EQ(canvas.GetPixel(9, 7), kBlack);
    EXPECT_EQ(canvas.GetPixel(1, 4), kWhite) << "left side";
    EXPECT_EQ(canvas.GetPixel(2, 4), kBlack) << "inside stays";
    EXPECT_EQ(canvas.GetPixel(7, 4), kBlack) << "inside stays";
    canvas.DrawFocusRect({0, 0, 10, 10}, 2);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(canvas.GetPixel(x, y), kBlack);
}

TEST(Canvas, DrawImageBlendsByAlpha)
{
    PixelImage image(3, 1);
    image.At(0, 0) = PixelOf(MakeRgb(255, 0, 0), 0xFF);
    image.At(1, 0) = PixelOf(MakeRgb(255, 0, 0), 0x00);
    image.At(2, 0) = PixelOf(MakeRgb(255, 0, 0), 0x80);
    CCanvas canvas(3, 1, MakeRgb(0, 0, 255));
    // Alpha 0x80 is 128 of 255: red comes out 128, the blue underneath 127, and the result is
    // opaque.
    canvas.DrawImage(0, 0, image);
    EXPECT_EQ(canvas.GetPixel(0, 0), MakeRgb(255, 0, 0));
    EXPECT_EQ(canvas.GetPixel(1, 0), MakeRgb(0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(2, 0), MakeRgb(128, 0, 127));
    EXPECT_EQ(AlphaOf(canvas.Picture().At(2, 0)), 0xFF);
}

TEST(Canvas, DrawMaskedKeepsThePictureUnderMaskedPixels)
{
    PixelImage image(2, 1, PixelOf(kInk));
    // A mask value of 1 keeps the picture underneath and 0 lets the image through: x 2 is inked, x
    // 3 stays paper.
    PixelMask mask{2, 1, {0, 1}};
    CCanvas canvas(4, 1, kPaper);
    canvas.DrawMasked(2, 0, image, mask);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"..#."}));
}

TEST(Canvas, EmbossedInkPutsTheHighlightOnePixelDownAndRight)
{
    constexpr ColorRef kLight = MakeRgb(255, 255, 255);
    PixelMask ink{2, 1, {1, 1}};
    CCanvas canvas(4, 3, kPaper);
    // Ink lands at (1, 1) and (2, 1), its highlight one down and right at (2, 2) and (3, 2); (1,
    // 2) keeps paper.
    canvas.DrawEmbossed(1, 1, ink, kLight, kInk);
    EXPECT_EQ(canvas.GetPixel(1, 1), kInk);
    EXPECT_EQ(canvas.GetPixel(2, 1), kInk);
    EXPECT_EQ(canvas.GetPixel(2, 2), kLight);
    EXPECT_EQ(canvas.GetPixel(3, 2), kLight);
    EXPECT_EQ(canvas.GetPixel(1, 2), kPaper);
}
}  // namespace
