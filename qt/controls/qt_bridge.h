// Conversions between the toolkit-free controls and Qt: colours, the
// desktop's colours from a widget palette, and pictures.
#pragma once

#include "controls/canvas.h"
#include "controls/color.h"
#include "controls/pixel_image.h"
#include "controls/system_colors.h"

#include <QColor>
#include <QImage>
#include <QPalette>

QColor ToQColor(ColorRef color);
ColorRef FromQColor(const QColor& color);

// The desktop colours the controls paint with, from the active group of a
// palette: highlight, button face and text, light and midlight for the lit
// edges, dark and shadow for the shadowed ones.
SystemColors SystemColorsFromPalette(const QPalette& palette);

// A QImage that shows the canvas's own pixels without copying them; valid
// while the canvas lives and keeps its size.  Drawing on it draws on the
// canvas.
QImage CanvasImage(CCanvas& canvas);

// A copy of a Qt image as 0xAARRGGBB pixels with straight alpha.
PixelImage PixelImageFromQImage(const QImage& image);
