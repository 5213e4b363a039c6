/*
 * Converts between the controls' ColorRef, SystemColors and PixelImage and Qt's QColor, QPalette
 * and QImage. Colours map channel by channel, and any alpha is dropped. A canvas is shared as a
 * Format_RGB32 view of its own pixels, while a QImage is converted to ARGB32 and copied one row at
 * a time.
 */
#include "qt/controls/qt_bridge.h"

#include <cstring>

QColor ToQColor(ColorRef color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

ColorRef FromQColor(const QColor& color)
{
    return MakeRgb(color.red(), color.green(), color.blue());
}

SystemColors SystemColorsFromPalette(const QPalette& palette)
{
    auto color = [&palette](QPalette::ColorRole role) {
        // Only the active group is read, so inactive windows paint with the same colours.
        return FromQColor(palette.color(QPalette::Active, role));
    };
    SystemColors colors{};
    colors.highlight = color(QPalette::Highlight);
    colors.buttonFace = color(QPalette::Button);
    colors.buttonText = color(QPalette::ButtonText);
    colors.buttonHighlight = color(QPalette::Light);
    colors.light3d = color(QPalette::Midlight);
    colors.buttonShadow = color(QPalette::Dark);
    colors.darkShadow3d = color(QPalette::Shadow);
    return colors;
}

QImage CanvasImage(CCanvas& canvas)
{
    PixelImage& picture = canvas.Picture();
    // Rows are taken as packed, four bytes a pixel; in RGB32 the top byte is ignored and every
    // pixel shows opaque.
    return QImage(reinterpret_cast<uchar*>(picture.pixels.data()), picture.width, picture.height,
                  picture.width * 4, QImage::Format_RGB32);
}

PixelImage PixelImageFromQImage(const QImage& image)
{
    // Converting to ARGB32 undoes premultiplication, which gives straight alpha. A 3x2 image is
    // then two copies of 12 bytes.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    PixelImage picture(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(&picture.At(0, y), argb.constScanLine(y), static_cast<std::size_t>(argb.width()) * 4);
    return picture;
}
