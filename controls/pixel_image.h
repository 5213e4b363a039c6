// A picture in memory: 32-bit pixels, rows from top to bottom, each pixel
// 0xAARRGGBB (blue in the low byte, alpha in the top byte).  That is the
// layout of 32-bit device-independent bitmaps on the platform and of the
// toolkit's 32-bit images, so a front end copies a picture to the screen
// without converting it.
#pragma once

#include "controls/color.h"

#include <cstdint>
#include <vector>

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The 0xAARRGGBB pixel of a colour with the given alpha.
constexpr std::uint32_t PixelOf(ColorRef color, std::uint32_t alpha = 0xFF)
{
    return alpha << 24 | static_cast<std::uint32_t>(RedOf(color)) << 16 |
           static_cast<std::uint32_t>(GreenOf(color)) << 8 | static_cast<std::uint32_t>(BlueOf(color));
}

// The colour of a 0xAARRGGBB pixel, alpha dropped.
constexpr ColorRef ColorOf(std::uint32_t pixel)
{
    return MakeRgb(static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                   static_cast<int>(pixel & 0xFF));
}

constexpr int AlphaOf(std::uint32_t pixel) { return static_cast<int>(pixel >> 24); }

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, 0xAARRGGBB

    PixelImage() = default;
    // A picture of the given size, every pixel `fill`.
    PixelImage(int w, int h, std::uint32_t fill = kOpaque);

    // True when the picture has pixels and its buffer matches its size: the
    // test an image must pass before a control accepts it.
    bool IsValid() const;

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    ColorRef ColorAt(int x, int y) const { return ColorOf(At(x, y)); }
};

// A monochrome mask of a picture: one byte per pixel, 1 marks a transparent
// pixel and 0 an opaque one.
struct PixelMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    std::uint8_t At(int x, int y) const { return bits[static_cast<std::size_t>(y) * width + x]; }
};
