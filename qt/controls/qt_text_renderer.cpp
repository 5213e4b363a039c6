/*
 * Measures and draws button captions with Qt's text layout, converting between the canvas's device
 * pixels and the font's layout pixels by the ratio. At ratio 1, measuring uses integer metrics
 * directly. At any other ratio it measures in layout units and rounds up to device pixels. Drawing
 * paints through a QImage view of the canvas, so the text lands in the canvas's own pixels.
 */
#include "qt/controls/qt_text_renderer.h"

#include "qt/controls/qt_bridge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Word-wrapped, centred line by line, from the top; "&" marks a mnemonic.
constexpr int kCaptionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap |
                              Qt::TextShowMnemonic;
// Taller than any caption, so that only the width limits the layout.
constexpr int kUnboundedHeight = 1 << 20;

QRectF ToLayout(const Rect& rect, double ratio)
{
    return QRectF(rect.left / ratio, rect.top / ratio, rect.Width() / ratio, rect.Height() / ratio);
}

int ToDevice(qreal length, double ratio)
{
    // Rounds up, less a tiny tolerance, so that floating error does not add a pixel: 20.000000001
    // gives 20, 20.3 gives 21.
    return static_cast<int>(std::ceil(length * ratio - 1e-9));
}
}  // namespace

Rect CQtTextRenderer::MeasureCaption(const std::string& text, const Rect& rect)
{
    if (m_ratio == 1.0) {
        const QFontMetrics metrics(m_font);
        // The width is at least 1, so an empty rectangle still gives the layout a width to wrap
        // in.
        const QRect bounds = metrics.boundingRect(
            QRect(rect.left, rect.top, std::max(rect.Width(), 1), kUnboundedHeight), kCaptionFlags,
            QString::fromUtf8(text));
        // Only the size comes from the bounds; the result keeps the given top-left corner.
        return {rect.left, rect.top, rect.left + bounds.width(), rect.top + bounds.height()};
    }
    const QFontMetricsF metrics(m_font);
    // Measured in layout units: 150 device pixels at ratio 1.5 wrap within 100.
    const QRectF bounds = metrics.boundingRect(
        QRectF(0, 0, std::max(rect.Width() / m_ratio, 1.0), kUnboundedHeight), kCaptionFlags,
        QString::fromUtf8(text));
    return {rect.left, rect.top, rect.left + ToDevice(bounds.width(), m_ratio),
            rect.top + ToDevice(bounds.height(), m_ratio)};
}

void CQtTextRenderer::DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                                      ColorRef color)
{
    QImage image = CanvasImage(canvas);
    // With the ratio set on the view, the painter works in layout coordinates, which is why
    // ToLayout divides the rectangle by the ratio.
    image.setDevicePixelRatio(m_ratio);
    QPainter painter(&image);
    painter.setFont(m_font);
    painter.setPen(ToQColor(color));
    // TextDontClip lets text that outgrows the rectangle still be drawn.
    painter.drawText(ToLayout(rect, m_ratio), kCaptionFlags | Qt::TextDontClip, QString::fromUtf8(text));
}
