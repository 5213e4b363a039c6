// Masks and derived copies of the images an image button shows.
//
// Icons carry their transparency in the alpha of each pixel (an icon made of
// a colour image and a mask gets its alpha from IconWithMask).  Bitmaps are
// opaque and name one colour as transparent; their mask marks the pixels of
// exactly that colour.
#pragma once

#include "controls/color.h"
#include "controls/pixel_image.h"

#include <optional>

// The mask of a cx by cy bitmap: 1 where a pixel is exactly `transparent`,
// 0 elsewhere.  Also paints those pixels of `source` black, so that the
// bitmap can be laid over a background blackened through its mask.
// Returns nothing when the size is empty or larger than the bitmap.
std::optional<PixelMask> MakeMask(PixelImage& source, int cx, int cy, ColorRef transparent);

// A new cx by cy copy of a bitmap with every pixel but the transparent
// colour replaced by its grey colour, or by DimColor(pixel, 0.25).
// Returns nothing when the size is empty or larger than the bitmap.
std::optional<PixelImage> MakeGrayBitmap(const PixelImage& source, int cx, int cy,
                                         ColorRef transparent);
std::optional<PixelImage> MakeDarkBitmap(const PixelImage& source, int cx, int cy,
                                         ColorRef transparent);

// A new copy of an icon, same size and transparency, with every colour
// replaced by its grey colour, or by DimColor(colour, 0.25).  Black stays
// black.  Returns nothing for an invalid icon.
std::optional<PixelImage> MakeGrayIcon(const PixelImage& icon);
std::optional<PixelImage> MakeDarkIcon(const PixelImage& icon);

// An icon from a colour image and its mask (1 = transparent): masked
// pixels become fully transparent, the others fully opaque.
PixelImage IconWithMask(const PixelImage& colors, const PixelMask& mask);

// The pixels of an image that its disabled look embosses: those that are
// opaque (alpha of at least 128) and not white, which is what remains of
// the image when it is laid on a white ground and the white taken away.
PixelMask DisabledInk(const PixelImage& image);
