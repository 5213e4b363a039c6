/*
 * Checks the helpers that make a mask, gray, dark and disabled copies of a pixel image. Bitmaps
 * mark transparency by one key colour and icons by their alpha; each check feeds a single row of
 * pixels and spells out what each pixel should become.
 */
#include "controls/image_copies.h"

#include <gtest/gtest.h>

namespace {
// Used as the key colour that the bitmap tests treat as transparent.
constexpr ColorRef kMagenta = MakeRgb(255, 0, 255);
constexpr ColorRef kOrange = MakeRgb(255, 128, 1);

// A 3 by 1 bitmap: transparent, orange, black.
PixelImage SampleBitmap()
{
    PixelImage bitmap(3, 1);
    bitmap.At(0, 0) = PixelOf(kMagenta);
    bitmap.At(1, 0) = PixelOf(kOrange);
    bitmap.At(2, 0) = PixelOf(kBlack);
    return bitmap;
}

TEST(MakeMask, MarksExactlyTheTransparentColourAndBlackensIt)
{
    PixelImage bitmap = SampleBitmap();
    bitmap.At(2, 0) = PixelOf(MakeRgb(255, 0, 254));  // one step off is opaque
    // The mask holds one byte per pixel, 1 only for the exact key colour, and that pixel is turned
    // to black in the bitmap passed in.
    const auto mask = MakeMask(bitmap, 3, 1, kMagenta);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->bits, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(bitmap.ColorAt(0, 0), kBlack);
    EXPECT_EQ(bitmap.ColorAt(1, 0), kOrange);
    EXPECT_EQ(bitmap.ColorAt(2, 0), MakeRgb(255, 0, 254));
}

TEST(MakeMask, RefusesASizeTheBitmapDoesNotHave)
{
    PixelImage bitmap = SampleBitmap();
    // A width wider than the bitmap, a zero width and an image with no pixels each give no mask.
    EXPECT_FALSE(MakeMask(bitmap, 4, 1, kMagenta));
    EXPECT_FALSE(MakeMask(bitmap, 0, 1, kMagenta));
    PixelImage empty;
    EXPECT_FALSE(MakeMask(empty, 1, 1, kMagenta));
}

TEST(BitmapCopies, KeepTheTransparentColourAndBlack)
{
    const auto gray = MakeGrayBitmap(SampleBitmap(), 3, 1, kMagenta);
    const auto dark = MakeDarkBitmap(SampleBitmap(), 3, 1, kMagenta);
    ASSERT_TRUE(gray && dark);
    EXPECT_EQ(gray->ColorAt(0, 0), kMagenta);
    EXPECT_EQ(dark->ColorAt(0, 0), kMagenta);
    EXPECT_EQ(gray->ColorAt(1, 0), GrayColor(kOrange));
    // The dark expectation is each channel times three quarters, truncated: 255 to 191, 128 to 96,
    // 1 to 0.
    EXPECT_EQ(dark->ColorAt(1, 0), MakeRgb(191, 96, 0));
    EXPECT_EQ(gray->ColorAt(2, 0), kBlack);
    EXPECT_EQ(dark->ColorAt(2, 0), kBlack);
}

TEST(IconCopies, KeepBlackAndTheAlpha)
{
    PixelImage icon(3, 1);
    icon.At(0, 0) = PixelOf(kBlack, 0x00);
    icon.At(1, 0) = PixelOf(kOrange, 0x80);
    icon.At(2, 0) = PixelOf(MakeRgb(0, 255, 0), 0xFF);
    const auto gray = MakeGrayIcon(icon);
    const auto dark = MakeDarkIcon(icon);
    ASSERT_TRUE(gray && dark);
    EXPECT_EQ(gray->At(0, 0), PixelOf(kBlack, 0x00));
    EXPECT_EQ(dark->At(0, 0), PixelOf(kBlack, 0x00));
    EXPECT_EQ(gray->At(1, 0), PixelOf(GrayColor(kOrange), 0x80));
    EXPECT_EQ(dark->At(1, 0), PixelOf(MakeRgb(191, 96, 0), 0x80));
    EXPECT_EQ(gray->ColorAt(2, 0), MakeRgb(149, 149, 149));
    EXPECT_FALSE(MakeGrayIcon(PixelImage{}));
}

TEST(IconWithMask, TurnsMaskedPixelsTransparent)
{
    const PixelImage colors(2, 1, PixelOf(kOrange, 0x10));
    // A mask bit of 1 gives alpha 0 and a bit of 0 gives alpha 0xFF; the colours' own alpha 0x10
    // is dropped.
    const PixelImage icon = IconWithMask(colors, PixelMask{2, 1, {1, 0}});
    EXPECT_EQ(icon.At(0, 0), PixelOf(kOrange, 0x00));
    EXPECT_EQ(icon.At(1, 0), PixelOf(kOrange, 0xFF));
}

TEST(DisabledInk, LeavesOutTransparentAndWhitePixels)
{
    PixelImage image(4, 1);
    image.At(0, 0) = PixelOf(kOrange, 0xFF);
    image.At(1, 0) = PixelOf(kOrange, 0x7F);
    image.At(2, 0) = PixelOf(kWhite, 0xFF);
    image.At(3, 0) = PixelOf(kBlack, 0x80);
    // Alpha 0x7F is left out while 0x80 counts, and opaque white is left out whatever its alpha.
    EXPECT_EQ(DisabledInk(image).bits, (std::vector<std::uint8_t>{1, 0, 0, 1}));
}
}  // namespace
