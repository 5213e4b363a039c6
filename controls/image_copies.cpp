/*
 * Builds the masks, grey and dark copies, alpha-carrying icons and disabled-look ink that an image
 * button draws from its pictures. Bitmaps are keyed by one exact colour: MakeMask marks the pixels
 * of that colour and also blackens them in the source it is given, while the bitmap copies keep
 * that colour untouched so it still picks out the same pixels. Icon copies keep each pixel's alpha
 * and change only the colour. The two recolouring templates share the pixel loops, and a grey or
 * dark copy differs only in the colour function passed in.
 */
#include "controls/image_copies.h"

namespace {
constexpr double kDarkFactor = 0.25;

// A copy may take only the top-left part of the source, but never more than it holds. For a 32 by
// 32 source, 16 by 16 gives its top-left quarter, while 0 by 16 or 33 by 32 gives nothing.
bool FitsIn(const PixelImage& source, int cx, int cy)
{
    return source.IsValid() && cx > 0 && cy > 0 && cx <= source.width && cy <= source.height;
}

template <typename Recolor>
std::optional<PixelImage> RecolorBitmap(const PixelImage& source, int cx, int cy,
                                        ColorRef transparent, Recolor recolor)
{
    if (!FitsIn(source, cx, cy))
        return std::nullopt;
    PixelImage copy(cx, cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const ColorRef color = source.ColorAt(x, y);
            // The transparent colour is copied exactly so that the same colour still marks those
            // pixels in the copy. PixelOf's default alpha makes every pixel of the copy opaque.
            copy.At(x, y) = PixelOf(color == transparent ? color : recolor(color));
        }
    return copy;
}

template <typename Recolor>
std::optional<PixelImage> RecolorIcon(const PixelImage& icon, Recolor recolor)
{
    if (!icon.IsValid())
        return std::nullopt;
    // The copy starts as the whole icon, so size and alpha carry over, and black pixels keep their
    // colour and their alpha.
    PixelImage copy = icon;
    for (std::uint32_t& pixel : copy.pixels) {
        const ColorRef color = ColorOf(pixel);
        if (color != kBlack)
            pixel = PixelOf(recolor(color), static_cast<std::uint32_t>(AlphaOf(pixel)));
    }
    return copy;
}

ColorRef Dim(ColorRef color)
{
    return DimColor(color, kDarkFactor);
}
}  // namespace

std::optional<PixelMask> MakeMask(PixelImage& source, int cx, int cy, ColorRef transparent)
{
    if (!FitsIn(source, cx, cy))
        return std::nullopt;
    // The mask starts all zero, so only keyed pixels become 1. The mask is cx wide, so its index
    // uses cx, not the source's width.
    PixelMask mask{cx, cy, std::vector<std::uint8_t>(static_cast<std::size_t>(cx) * cy)};
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if (source.ColorAt(x, y) == transparent) {
                mask.bits[static_cast<std::size_t>(y) * cx + x] = 1;
                // Also sets that pixel's alpha to 0xFF.
                source.At(x, y) = PixelOf(kBlack);
            }
    return mask;
}

std::optional<PixelImage> MakeGrayBitmap(const PixelImage& source, int cx, int cy,
                                         ColorRef transparent)
{
    return RecolorBitmap(source, cx, cy, transparent, GrayColor);
}

std::optional<PixelImage> MakeDarkBitmap(const PixelImage& source, int cx, int cy,
                                         ColorRef transparent)
{
    return RecolorBitmap(source, cx, cy, transparent, Dim);
}

std::optional<PixelImage> MakeGrayIcon(const PixelImage& icon)
{
    return RecolorIcon(icon, GrayColor);
}

std::optional<PixelImage> MakeDarkIcon(const PixelImage& icon)
{
    return RecolorIcon(icon, Dim);
}

PixelImage IconWithMask(const PixelImage& colors, const PixelMask& mask)
{
    PixelImage icon = colors;
    // Only the area both share is touched, so pixels beyond the mask keep their own alpha.
    for (int y = 0; y < icon.height && y < mask.height; ++y)
        for (int x = 0; x < icon.width && x < mask.width; ++x) {
            const std::uint32_t alpha = mask.At(x, y) ? 0x00 : 0xFF;
            icon.At(x, y) = PixelOf(icon.ColorAt(x, y), alpha);
        }
    return icon;
}

PixelMask DisabledInk(const PixelImage& image)
{
    // Here a 1 marks a pixel to emboss, not a transparent one. Bytes follow the image's pixel
    // order, so the index is shared.
    PixelMask ink{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size())};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t pixel = image.pixels[i];
        ink.bits[i] = AlphaOf(pixel) >= 128 && ColorOf(pixel) != kWhite;
    }
    return ink;
}
