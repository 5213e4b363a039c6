// Colours as the controls store them: red in bits 0-7, green in bits 8-15,
// blue in bits 16-23 and the top byte zero, the layout of the platform's
// colour references.  Every function here works on the three channels
// independently and returns a colour whose top byte is zero.
#pragma once

#include <cstdint>

using ColorRef = std::uint32_t;

constexpr ColorRef MakeRgb(int red, int green, int blue)
{
    return static_cast<ColorRef>(red & 0xFF) | static_cast<ColorRef>(green & 0xFF) << 8 |
           static_cast<ColorRef>(blue & 0xFF) << 16;
}

constexpr int RedOf(ColorRef color) { return static_cast<int>(color & 0xFF); }
constexpr int GreenOf(ColorRef color) { return static_cast<int>(color >> 8 & 0xFF); }
constexpr int BlueOf(ColorRef color) { return static_cast<int>(color >> 16 & 0xFF); }

constexpr ColorRef kBlack = MakeRgb(0, 0, 0);
constexpr ColorRef kWhite = MakeRgb(255, 255, 255);

// Adds amount to each channel that stays within 255 by it; a channel that
// would pass 255 keeps its value (it is not clamped).
ColorRef LightenColor(ColorRef color, int amount);

// Subtracts amount from each channel that is at least amount; a smaller
// channel keeps its value (it is not clamped to 0).
ColorRef DarkenColor(ColorRef color, int amount);

// The tone halfway from shadow towards darkShadow: per channel,
// shadow + floor((darkShadow - shadow) / 2).
ColorRef MidShadowColor(ColorRef shadow, ColorRef darkShadow);

// Luminance of a colour: (G * 0.587 + B * 0.114) + R * 0.299 in double
// precision, truncated toward zero; 0 to 255.
int GrayValue(ColorRef color);

// The colour with its grey value in all three channels.
ColorRef GrayColor(ColorRef color);

// Each channel v becomes v - v * factor, truncated toward zero.  A factor
// not above 0 or above 1 returns the colour unchanged.
ColorRef DimColor(ColorRef color, double factor);

// Moves all three channels by the same amount: shift, limited so that the
// channel nearest its bound (255 for a positive shift, 0 otherwise) just
// reaches it; no channel wraps.  Callers keep shift within -255..255.
ColorRef ShiftColor(ColorRef color, int shift);
