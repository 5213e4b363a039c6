/*
 * Converts dialog-template coordinates to pixels from the font's metrics. BaseUnitsOf measures the
 * font once, then DialogUnitsToPixels scales x and width by charWidth/4 and y and height by
 * charHeight/8.
 */
#include "qt/dialog_units.h"

namespace {
// value * numerator / denominator rounded to the nearest integer, halves
// away from zero.
int ScaleRounded(int value, int numerator, int denominator)
{
    // Multiplied in 64 bits so a large value cannot overflow int. Division truncates toward zero,
    // so half is added by sign: 10*7/4 gives (70+2)/4 = 18.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}
}  // namespace

DialogBaseUnits BaseUnitsOf(const QFontMetrics& metrics)
{
    const int alphabetWidth =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width of 52 letters divided by 26 is twice the average, halved with rounding: 364/26 =
    // 14, and (14+1)/2 = 7.
    return DialogBaseUnits{(alphabetWidth / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height)
{
    return QRect(ScaleRounded(x, units.charWidth, 4), ScaleRounded(y, units.charHeight, 8),
                 ScaleRounded(width, units.charWidth, 4), ScaleRounded(height, units.charHeight, 8));
}
