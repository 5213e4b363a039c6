/*
 * Measures captions with QFontMetrics and draws them with QPainter, both using the same flags and
 * the font fixed at construction, so a measured box matches the drawn text.
 */
#include "controls/qt/qt_text_renderer.h"

#include "controls/qt/qt_bridge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
// Word-wrapped, centred line by line, from the top; "&" marks a mnemonic.
constexpr int kCaptionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap |
                              Qt::TextShowMnemonic;
constexpr int kUnboundedHeight = 1 << 20;

QRect ToQRect(const Rect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}
}  // namespace

Rect CQtTextRenderer::MeasureCaption(const std::string& text, const Rect& rect)
{
    const QFontMetrics metrics(m_font);
    const QRect bounds = metrics.boundingRect(
        QRect(rect.left, rect.top, std::max(rect.Width(), 1), kUnboundedHeight), kCaptionFlags,
        QString::fromUtf8(text));
    // Only the size of the bounds is used, because centring moves their left edge; the box keeps
    // rect's corner. For example, rect {10, 5, 110, 50} with text wrapping to 60 by 30 gives {10,
    // 5, 70, 35}.
    return {rect.left, rect.top, rect.left + bounds.width(), rect.top + bounds.height()};
}

void CQtTextRenderer::DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                                      ColorRef color)
{
    QImage image = CanvasImage(canvas);
    QPainter painter(&image);
    painter.setFont(m_font);
    painter.setPen(ToQColor(color));
    // TextDontClip lets a word wider than rect spill past it, just as MeasureCaption widens its
    // box for such a word.
    painter.drawText(ToQRect(rect), kCaptionFlags | Qt::TextDontClip, QString::fromUtf8(text));
}
