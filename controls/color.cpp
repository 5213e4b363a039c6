/*
 * Each helper splits a colour into its red, green and blue channels, changes them, and packs them
 * back with MakeRgb, which masks each to 8 bits.
 */
#include "controls/color.h"

#include <algorithm>
#include <array>

namespace {
std::array<int, 3> ChannelsOf(ColorRef color)
{
    return {RedOf(color), GreenOf(color), BlueOf(color)};
}

ColorRef FromChannels(const std::array<int, 3>& channels)
{
    return MakeRgb(channels[0], channels[1], channels[2]);
}
}  // namespace

ColorRef LightenColor(ColorRef color, int amount)
{
    auto channels = ChannelsOf(color);
    for (int& c : channels)
        if (c + amount <= 255)
            c += amount;
    return FromChannels(channels);
}

ColorRef DarkenColor(ColorRef color, int amount)
{
    auto channels = ChannelsOf(color);
    for (int& c : channels)
        if (c >= amount)
            c -= amount;
    return FromChannels(channels);
}

ColorRef MidShadowColor(ColorRef shadow, ColorRef darkShadow)
{
    auto channels = ChannelsOf(shadow);
    const auto dark = ChannelsOf(darkShadow);
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i] += (dark[i] - channels[i]) >> 1;  // arithmetic shift: the floor of the half
    return FromChannels(channels);
}

int GrayValue(ColorRef color)
{
    const double sum = (GreenOf(color) * 0.587 + BlueOf(color) * 0.114) + RedOf(color) * 0.299;
    return static_cast<int>(sum);
}

ColorRef GrayColor(ColorRef color)
{
    const int gray = GrayValue(color);
    return MakeRgb(gray, gray, gray);
}

ColorRef DimColor(ColorRef color, double factor)
{
    if (factor <= 0.0 || factor > 1.0)
        return color;
    auto channels = ChannelsOf(color);
    for (int& c : channels)
        c = static_cast<int>(c - c * factor);
    return FromChannels(channels);
}

ColorRef ShiftColor(ColorRef color, int shift)
{
    auto channels = ChannelsOf(color);
    int amount = shift;
    // The shift is reduced to what the tightest channel allows: (250, 100, 0) shifted by 10
    // becomes (255, 105, 5), and (10, 50, 90) shifted by -20 becomes (0, 40, 80).
    for (int c : channels) {
        if (shift > 0 && c + shift > 255)
            amount = std::min(amount, 255 - c);
        else if (shift <= 0 && c + shift < 0)
            amount = std::max(amount, -c);
    }
    for (int& c : channels)
        c += amount;
    return FromChannels(channels);
}
