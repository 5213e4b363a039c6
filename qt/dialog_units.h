// Dialog units: a quarter of the dialog font's average character width
// horizontally and an eighth of its height vertically, so that a layout
// scales with its font.
#pragma once

#include <QFontMetrics>
#include <QRect>

struct DialogBaseUnits {
    int charWidth;   // average width of the letters A-Z and a-z, rounded
    int charHeight;  // the font's height
};

DialogBaseUnits BaseUnitsOf(const QFontMetrics& metrics);

// Converts a rectangle in dialog units to pixels, rounding each coordinate
// and size to the nearest pixel.
QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);
